/*
 * Exercises RegEntry against a sandboxed registry, with key paths relative to SOFTWARE\Hollerstam
 * under HKEY_LOCAL_MACHINE. Cases seed data through Import, which prefixes the .reg export header,
 * so values of any type and size can be set up directly. Results are read back through RegEntry
 * itself, through platform::RegKey, or by searching the sandbox's exported text. Failures are
 * caught as AutomationError and checked by number, source and description. TearDown requires the
 * open RegKey count to be zero, so any handle a RegEntry path leaves open fails the case that
 * leaked it.
 */
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "RegistrySandbox.h"
#include "automation/AutomationError.h"
#include "automation/VariantArray.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryForTesting.h"
#include "settings/RegEntry.h"

using automation::AutomationError;
using testing_support::ErrorOf;

namespace {

class RegEntryTest : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(platform::OpenRegKeyCount(), 0u); }

    void Import(const std::string& body) {
        m_Registry.Write("Windows Registry Editor Version 5.00\n\n" + body);
    }
    static AutomationError Raised(const std::function<void()>& f) {
        return testing_support::RaisedError(f);
    }

    testing_support::RegistrySandbox m_Registry;
};

}  // namespace

TEST_F(RegEntryTest, OpenKeyOfAMissingKeyRaises5001WithTheFullPath) {
    RegEntry entry;
    entry.CreateKey("Common");
    // The failed open also closes the Common key opened before it, so CurrentKey is 0 afterwards.
    // Reads then give empty text and writes are dropped.
    const AutomationError e = Raised([&] { entry.OpenKey("Nowhere\\Deeper"); });
    EXPECT_EQ(e.Number(), 5001);
    EXPECT_EQ(e.Source(), "RegEntry.OpenInternal");
    EXPECT_EQ(e.Description(), "Unable to open key: SOFTWARE\\Hollerstam\\Nowhere\\Deeper");
    EXPECT_EQ(entry.CurrentKey(), 0u);
    EXPECT_EQ(entry.GetString("Anything"), "");
    entry.SetString("Anything", "x");  // nothing is open: nothing happens
    EXPECT_EQ(m_Registry.Text().find("Anything"), std::string::npos);
}

TEST_F(RegEntryTest, CreateKeyMakesEveryLevelAndOpensTheDeepest) {
    RegEntry entry;
    entry.CreateKey("One\\Two\\Three");
    entry.SetString("Here", "deep");
    EXPECT_TRUE(entry.TestKey("One\\Two"));
    RegEntry reader;
    // The lower-case path still finds the key, so key names compare without case, and value names
    // do the same in "here" below.
    reader.OpenKey("one\\two\\three");
    EXPECT_EQ(reader.GetString("Here"), "deep");
    entry.CreateKey("One\\Two\\Three");  // existing: only opened
    EXPECT_EQ(entry.GetString("here"), "deep");
}

TEST_F(RegEntryTest, TestKeyNeverRaisesAndKeepsTheCurrentKey) {
    RegEntry entry;
    entry.CreateKey("Common");
    entry.SetString("A", "1");
    // A failed TestKey leaves Common open; the read of A after it proves the current key was not
    // replaced.
    EXPECT_FALSE(entry.TestKey("Missing"));
    EXPECT_TRUE(entry.TestKey("Common"));
    EXPECT_EQ(entry.GetString("A"), "1");
}

TEST_F(RegEntryTest, GetStringReadsUpTo254BytesAndWithOrWithoutTheNul) {
    // hex(1) stores REG_SZ bytes directly: here abc in UTF-16 with no terminating NUL. "Fits" and
    // "TooLong" bracket the 254-character limit.
    Import(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n"
        "\"Terminated\"=\"abc\"\n"
        "\"Unterminated\"=hex(1):61,00,62,00,63,00\n"
        "\"Fits\"=\"" +
        std::string(254, 'x') +
        "\"\n"
        "\"TooLong\"=\"" +
        std::string(255, 'x') +
        "\"\n"
        "\"Number\"=dword:00000001\n");
    RegEntry entry;
    entry.OpenKey("Common");
    EXPECT_EQ(entry.GetString("Terminated"), "abc");
    EXPECT_EQ(entry.GetString("Unterminated"), "abc");
    // 254 characters plus a NUL is 255 bytes and reads whole. With one more character the result
    // is empty text, not a cut string.
    EXPECT_EQ(entry.GetString("Fits"), std::string(254, 'x'));
    EXPECT_EQ(entry.GetString("TooLong"), "");
    EXPECT_EQ(entry.GetString("Missing"), "");
    // The DWORD 1 is stored as bytes 01 00 00 00, and read as text it stops at the first zero.
    EXPECT_EQ(entry.GetString("Number"), "\x01");  // the type is not looked at
}

TEST_F(RegEntryTest, BooleansReadAsTheTableSays) {
    RegEntry entry;
    entry.CreateKey("Flags");
    // Among these cases only "0" and the spellings of no and false read false. "00" and a space
    // read true, so the text is compared as text, not parsed as a number.
    const std::pair<std::string, bool> cases[] = {
        {"0", false},     {"no", false},    {"No", false}, {"NO", false},
        {"false", false}, {"FALSE", false}, {"00", true},  {" ", true},
        {"yes", true},    {"true", true},   {"1", true},
    };
    for (const auto& [text, expected] : cases) {
        entry.SetString("Flag", text);
        EXPECT_EQ(entry.GetBoolean("Flag"), expected) << "'" << text << "'";
    }
    EXPECT_FALSE(entry.GetBoolean("Missing"));
    entry.SetBoolean("Written", true);
    EXPECT_EQ(entry.GetString("Written"), "true");
    EXPECT_TRUE(entry.GetBoolean("Written"));
    entry.SetBoolean("Written", false);
    EXPECT_EQ(entry.GetString("Written"), "false");
    EXPECT_FALSE(entry.GetBoolean("Written"));
    RegEntry closed;
    // An entry with no key open reads every boolean as false.
    EXPECT_FALSE(closed.GetBoolean("Written"));
}

TEST_F(RegEntryTest, SetStringWithEmptyTextDeletes) {
    RegEntry entry;
    entry.CreateKey("Common");
    entry.SetString("Gone", "soon");
    // Empty text removes the value entirely; the sandbox text no longer names it.
    entry.SetString("Gone", "");
    EXPECT_EQ(m_Registry.Text().find("Gone"), std::string::npos);
    EXPECT_EQ(entry.GetString("Gone"), "");
}

TEST_F(RegEntryTest, GetStringInternationalPrefersTheLanguageValue) {
    RegEntry entry;
    entry.CreateKey("Texts");
    entry.SetString("Caption", "plain");
    // With no DEUCaption the plain value is returned. Once DEUCaption exists, 1031 picks it, while
    // 1036 still falls back to the plain value.
    EXPECT_EQ(entry.GetStringInternational("Caption", 1031), "plain");
    entry.SetString("DEUCaption", "deutsch");
    EXPECT_EQ(entry.GetStringInternational("Caption", 1031), "deutsch");
    EXPECT_EQ(entry.GetStringInternational("Caption", 1036), "plain");
}

TEST_F(RegEntryTest, DeleteKeyRemovesTheWholeTree) {
    RegEntry entry;
    entry.CreateKey("Top\\A\\A1");
    entry.CreateKey("Top\\A\\A2\\Deep");
    entry.CreateKey("Top\\B");
    entry.SetString("V", "1");
    entry.OpenKey("Top");
    // Deleting A removes A1 and A2\Deep with it, leaving B as the only subkey of Top.
    entry.DeleteKey("A");
    std::vector<std::string> keys;
    EXPECT_EQ(entry.Query(keys), 1);
    EXPECT_EQ(keys, std::vector<std::string>{"B"});
    // The second delete names only the relative key A and reports from CopyInternal, not
    // DeleteInternal.
    const AutomationError e = Raised([&] { entry.DeleteKey("A"); });
    EXPECT_EQ(e.Number(), 5001);
    EXPECT_EQ(e.Source(), "RegEntry.CopyInternal");
    EXPECT_EQ(e.Description(), "Unable to open key: A");
}

TEST_F(RegEntryTest, CopyCopiesValuesAndSubkeysAndKeepsWhatTheTargetHas) {
    Import(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Source]\n\"A\"=\"1\"\n\"N\"=dword:00000007\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Source\\Sub]\n\"B\"=\"2\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Target]\n\"A\"=\"old\"\n\"Own\"=\"kept\"\n");
    RegEntry entry;
    entry.OpenKey("Source");
    // Copy merges into Target: A is overwritten, Own is kept, and Sub is copied with its value.
    entry.Copy("Target");
    EXPECT_NE(entry.CurrentKey(), 0u);  // the source stays open
    RegEntry target;
    target.OpenKey("Target");
    EXPECT_EQ(target.GetString("A"), "1");
    EXPECT_EQ(target.GetString("Own"), "kept");
    target.OpenKey("Target\\Sub");
    EXPECT_EQ(target.GetString("B"), "2");
    // The exported text shows N arrived as dword:00000007, so the value kept its type, not only
    // its text.
    EXPECT_NE(m_Registry.Text().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Target]\n"
                                     "\"A\"=\"1\"\n\"N\"=dword:00000007"),
              std::string::npos)
        << m_Registry.Text();
}

TEST_F(RegEntryTest, CopyCopiesEveryValueAndSubkeyWhateverItsSize) {
    const std::string longData(300, 'b');
    const std::string longValueName(300, 'n');
    const std::string longSubkey = "S" + std::string(254, 'x');  // 255 bytes: no NUL fits
    Import("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Source]\n\"A\"=\"1\"\n\"B\"=\"" + longData +
           "\"\n\"C\"=\"3\"\n\"" + longValueName +
           "\"=\"named\"\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Source\\" +
           longSubkey +
           "]\n\"In\"=\"long\"\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Source\\Z]\n\"In\"=\"last\"\n");
    RegEntry entry;
    entry.OpenKey("Source");
    entry.Copy("Target");

    const std::string target = "SOFTWARE\\Hollerstam\\Target";
    // RegKey is opened directly because the 300-character data and value name are beyond what
    // RegEntry's string reads return.
    const auto copied = platform::RegKey::Open(platform::kHkeyLocalMachine, target);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied.Text("A"), "1");
    EXPECT_EQ(copied.Text("B"), longData);
    EXPECT_EQ(copied.Text("C"), "3");
    EXPECT_EQ(copied.Text(longValueName), "named");
    // Both subkeys arrive, the 255-byte name first and then Z.
    EXPECT_EQ(copied.SubkeyNames(), (std::vector<std::string>{longSubkey, "Z"}));
    for (const auto& [subkey, text] :
         {std::pair{longSubkey, "long"}, std::pair{std::string("Z"), "last"}}) {
        const auto sub = platform::RegKey::Open(copied.Handle(), subkey);
        EXPECT_EQ(sub.Text("In"), text) << subkey;
    }
}

TEST_F(RegEntryTest, CopyIntoItsOwnSubtreeEndsWithAnError) {
    RegEntry entry;
    entry.CreateKey("Loop");
    entry.SetString("V", "1");
    // ErrorOf yields only the error number, here 5000.
    EXPECT_EQ(ErrorOf([&] { entry.Copy("Loop\\Inside"); }), 5000);
}

TEST_F(RegEntryTest, QueryAppendsToTheCollectionAndCountsEverything) {
    RegEntry entry;
    for (const char* key : {"Q\\One", "Q\\Two", "Q\\Three"}) entry.CreateKey(key);
    entry.OpenKey("Q");
    std::vector<std::string> keys = {"x", "y"};
    // The two items already present are kept, and the three subkeys are appended in name order:
    // One, Three, Two. The return value counts all five.
    EXPECT_EQ(entry.Query(keys), 5);
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "One", "Three", "Two"}));
    RegEntry closed;
    // An entry with no key open returns 0.
    EXPECT_EQ(closed.Query(keys), 0);
}

TEST_F(RegEntryTest, QueryGivesZeroOnceTheCollectionPasses32767ItemsAndKeepsThem) {
    constexpr size_t kEarlier = 32766;
    struct Row {
        int subkeys;
        int16_t count;
    };
    // Each row starts from 32,766 items. Adding 0 keeps the count at 32,766 and adding 1 gives
    // 32,767, the largest 16-bit count. Adding 2 gives 32,768, which returns 0 although all 32,768
    // items are kept.
    const Row rows[] = {{0, 32766}, {1, 32767}, {2, 0}};
    for (const Row& row : rows) {
        const std::string key = "Many" + std::to_string(row.subkeys);
        RegEntry entry;
        for (int i = 0; i < row.subkeys; ++i) entry.CreateKey(key + "\\Sub" + std::to_string(i));
        entry.CreateKey(key);
        std::vector<std::string> keys(kEarlier, "earlier");
        EXPECT_EQ(entry.Query(keys), row.count) << row.subkeys << " subkeys";
        EXPECT_EQ(keys.size(), kEarlier + row.subkeys);
    }
}

TEST_F(RegEntryTest, QueryValuesEndsAtTheFirstValueThatDoesNotFitItsBuffers) {
    struct Row {
        std::string name;
        size_t dataBytes;  // with the terminating NUL
        int16_t count;
    };
    // A 255-byte value including its NUL fits, but 256 stops the listing after A, so C is never
    // reached. Names behave the same way: 254 characters fit and 255 stop after A.
    const Row rows[] = {
        {"B", 255, 3},
        {"B", 256, 1},
        {std::string(254, 'B'), 2, 3},
        {std::string(255, 'B'), 2, 1},
    };
    for (const Row& row : rows) {
        Import("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\V]\n\"A\"=\"1\"\n\"" + row.name +
               "\"=\"" + std::string(row.dataBytes - 1, 'x') + "\"\n\"C\"=\"3\"\n");
        RegEntry entry;
        entry.OpenKey("V");
        automation::Variant results;
        EXPECT_EQ(entry.QueryValues(results), row.count)
            << row.name.size() << "-byte name, " << row.dataBytes << " bytes";
        // The upper bound of dimension 2 equals the count, leaving one more column than there are
        // values.
        EXPECT_EQ(results.AsArray().UBound(2), row.count);
        EXPECT_EQ(results.AsArray().At(0, 0).AsString(), "A");
    }
}

TEST_F(RegEntryTest, QueryValuesGivesZeroPast32767ValuesAndKeepsThem) {
    // At 32,767 values the count fits in 16 bits. At 32,768 it returns 0, yet the array still
    // spans every value.
    for (const int values : {32767, 32768}) {
        std::string body = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Many]\n";
        for (int i = 0; i < values; ++i) body += "\"V" + std::to_string(i) + "\"=\"x\"\n";
        Import(body);
        RegEntry entry;
        entry.OpenKey("Many");
        automation::Variant results;
        EXPECT_EQ(entry.QueryValues(results), values == 32767 ? 32767 : 0) << values;
        EXPECT_EQ(results.AsArray().UBound(2), values);
    }
}

TEST_F(RegEntryTest, QueryValuesFillsATwoRowArrayWithAnEmptyLastColumn) {
    RegEntry entry;
    entry.CreateKey("V");
    automation::Variant results;
    EXPECT_EQ(entry.QueryValues(results), 0);
    // Even with no values, the result is an array: dimension 1 runs from 0 to 2 and dimension 2
    // has only column 0.
    EXPECT_EQ(results.AsArray().UBound(1), 2);
    EXPECT_EQ(results.AsArray().UBound(2), 0);

    entry.SetString("Second", "2");
    entry.SetString("First", "1");
    EXPECT_EQ(entry.QueryValues(results), 2);
    const auto& array = results.AsArray();
    EXPECT_EQ(array.LBound(1), 0);
    EXPECT_EQ(array.UBound(1), 2);
    EXPECT_EQ(array.UBound(2), 2);
    // Values come back in name order, First before Second, although Second was written first. Row
    // 0 is the name, row 1 the data, and row 2 and the last column stay Empty.
    EXPECT_EQ(array.At(0, 0).AsString(), "First");
    EXPECT_EQ(array.At(1, 0).AsString(), "1");
    EXPECT_EQ(array.At(0, 1).AsString(), "Second");
    EXPECT_TRUE(array.At(2, 0).IsEmpty());
    EXPECT_TRUE(array.At(0, 2).IsEmpty());

    RegEntry closed;
    // The 5 already held is replaced by an empty result array.
    automation::Variant none = 5;
    EXPECT_EQ(closed.QueryValues(none), 0);
    EXPECT_EQ(none.AsArray().UBound(2), 0);
}

TEST_F(RegEntryTest, GetServerPrefersTheLocalServer) {
    // Both.Class has both servers and LocalServer32 wins. Inproc.Class has an empty LocalServer32,
    // so its InprocServer32 is used. NoClass.Class has no Clsid subkey, so it gives empty text.
    Import(
        "[HKEY_CLASSES_ROOT\\Both.Class\\Clsid]\n@=\"{B}\"\n"
        "[HKEY_CLASSES_ROOT\\Inproc.Class\\Clsid]\n@=\"{I}\"\n"
        "[HKEY_CLASSES_ROOT\\NoClass.Class]\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{B}\\LocalServer32]\n@=\"/opt/b/server\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{B}\\InprocServer32]\n@=\"/opt/b/inproc.so\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{I}\\LocalServer32]\n@=\"\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{I}\\InprocServer32]\n@=\"/opt/i/inproc.so\"\n");
    RegEntry entry;
    EXPECT_EQ(entry.GetServer("Both.Class"), "/opt/b/server");
    EXPECT_EQ(entry.GetServer("Inproc.Class"), "/opt/i/inproc.so");
    EXPECT_EQ(entry.GetServer("NoClass.Class"), "");
    EXPECT_EQ(entry.GetServer("Missing.Class"), "");
}

TEST_F(RegEntryTest, RemoveProgIDRemovesTheClassAndTypeLibraryWhenNamed) {
    // Full.Class names TypeLib {T}, so {F} and {T} both go. Bare.Class goes but CLSID {N} stays.
    // Missing.Class raises nothing.
    Import(
        "[HKEY_CLASSES_ROOT\\Full.Class\\Clsid]\n@=\"{F}\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{F}\\TypeLib]\n@=\"{T}\"\n"
        "[HKEY_CLASSES_ROOT\\TypeLib\\{T}\\1.0]\n@=\"types\"\n"
        "[HKEY_CLASSES_ROOT\\Bare.Class\\Clsid]\n@=\"{N}\"\n"
        "[HKEY_CLASSES_ROOT\\CLSID\\{N}\\LocalServer32]\n@=\"/opt/n\"\n");
    RegEntry entry;
    entry.RemoveProgID("Full.Class");
    entry.RemoveProgID("Bare.Class");
    entry.RemoveProgID("Missing.Class");
    const std::string text = m_Registry.Text();
    EXPECT_EQ(text.find("Full.Class"), std::string::npos) << text;
    EXPECT_EQ(text.find("{F}"), std::string::npos) << text;
    EXPECT_EQ(text.find("{T}"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bare.Class"), std::string::npos) << text;
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{N}\\LocalServer32]"), std::string::npos);
}
