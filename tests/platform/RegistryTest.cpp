/*
 * The tests drive the registry in two ways: through the Win32-style functions on raw handles, with
 * the fixture's helpers, and through RegKey, which owns a handle and offers whole values and name
 * lists. Each test works under HKEY_LOCAL_MACHINE\SOFTWARE in the fixture's sandbox and closes its
 * raw handles itself, since teardown counts those still open. Several tests rewrite the sandbox
 * text with m_Registry.Write, so that values are read back from the stored text and not from what
 * the process holds.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "RegistryFixture.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryForTesting.h"

// The registry functions as a program sees them, on either system: the .reg store on Linux,
// the system's registry on Windows (each in a sandbox of the test's own, RegistrySandbox.h).
// What only the store's file shows is in RegistryTest_posix.cpp, what only the system's
// registry shows in RegistryTest_win.cpp.
using namespace platform;

namespace {

using RegistryTest = testing_support::RegistryFixture;

}  // namespace

TEST_F(RegistryTest, KeysAreCaseInsensitiveAndKeepTheirCase) {
    const RegKeyHandle created = Create("SOFTWARE\\Hollerstam\\Common");
    uint32_t disposition = 0;
    RegKeyHandle again = 0;
    // The path differs from the created one only in case, and with access 0 the call still returns
    // a handle.
    ASSERT_EQ(RegCreateKeyExA(kHkeyLocalMachine, "software\\HOLLERSTAM\\common", 0, 0, &again,
                              &disposition),
              kErrorSuccess);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    RegKeyHandle base = 0;
    ASSERT_EQ(RegOpenKeyExA(kHkeyLocalMachine, "SOFTWARE", 0, 0, &base), kErrorSuccess);
    // The subkey keeps the spelling it was created with, "Hollerstam", and the stored text keeps
    // it too.
    EXPECT_EQ(Enumerate(base), "Hollerstam;");
    EXPECT_NE(m_Registry.Text().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]"),
              std::string::npos);
    for (RegKeyHandle key : {created, again, base}) EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
    // The key still exists, but this handle was closed above, so a second close is refused.
    EXPECT_EQ(RegCloseKey(created), kErrorInvalidHandle);
}

// Names are compared one character at a time, each by its single upper-case form: "ß" has none,
// so "Straße" and "STRASSE" are two keys and two values, not one.
TEST_F(RegistryTest, NamesThatDifferOnlyInAMultiCharacterUpperCaseAreDistinct) {
    const RegKeyHandle first = Create("SOFTWARE\\Straße");
    uint32_t disposition = 0;
    RegKeyHandle second = 0;
    ASSERT_EQ(RegCreateKeyExA(kHkeyLocalMachine, "SOFTWARE\\STRASSE", 0, 0, &second, &disposition),
              kErrorSuccess);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    ASSERT_EQ(SetText(first, "maß", "a"), kErrorSuccess);
    // "MASS" does not overwrite "maß". Reading "maß" below still gives "a", so these are two
    // values.
    ASSERT_EQ(SetText(first, "MASS", "b"), kErrorSuccess);
    std::array<char, 16> text{};
    uint32_t size = text.size();
    ASSERT_EQ(
        RegQueryValueExA(first, "maß", nullptr, reinterpret_cast<uint8_t*>(text.data()), &size),
        kErrorSuccess);
    EXPECT_STREQ(text.data(), "a");
    for (RegKeyHandle key : {first, second}) EXPECT_EQ(RegCloseKey(key), kErrorSuccess);
}

TEST_F(RegistryTest, SubkeysAndValuesComeInAlphabeticalOrderWhateverTheCase) {
    const RegKeyHandle key = Create("SOFTWARE\\Order");
    for (const char* name : {"beta", "Alpha", "GAMMA", "delta"}) {
        RegKeyHandle sub = Create(std::string("SOFTWARE\\Order\\") + name);
        // Each subkey handle is closed at once to keep teardown's count at zero.
        RegCloseKey(sub);
        SetText(key, name, "x");
    }
    // The order ignores case: "delta" comes before "GAMMA", because D comes before G. In plain
    // byte order, "Alpha" and "GAMMA" would both come before the lower-case names.
    EXPECT_EQ(Enumerate(key), "Alpha;beta;delta;GAMMA;");
    std::string values;
    for (uint32_t i = 0;; ++i) {
        std::array<char, 256> name{};
        uint32_t cch = name.size();
        if (RegEnumValueA(key, i, name.data(), &cch, nullptr, nullptr, nullptr) != kErrorSuccess)
            break;
        values += std::string(name.data(), cch) + ";";
    }
    EXPECT_EQ(values, "Alpha;beta;delta;GAMMA;");
    RegCloseKey(key);
}

TEST_F(RegistryTest, ReadsReportSizesAndTheWin32Results) {
    const RegKeyHandle key = Create("SOFTWARE\\Values");
    ASSERT_EQ(SetText(key, "Text", "Grüße"), kErrorSuccess);  // 7 bytes in UTF-8 and a NUL

    uint32_t type = 0;
    uint32_t size = 0;
    // With a null buffer, the call only reports type and size: 8 bytes, NUL included. The value
    // name "text" matches "Text" without case.
    EXPECT_EQ(RegQueryValueExA(key, "text", &type, nullptr, &size), kErrorSuccess);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, 8u);
    std::array<uint8_t, 8> buffer{};
    size = 7;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, buffer.data(), &size), kErrorMoreData);
    // A buffer of 7 is too small, so the call gives kErrorMoreData and sets size to the 8 bytes
    // needed.
    EXPECT_EQ(size, 8u);
    size = 8;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, buffer.data(), &size), kErrorSuccess);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data())), "Grüße");
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, buffer.data(), &size), kErrorFileNotFound);

    std::array<char, 8> name{};
    uint32_t cch = 4;  // "Text" needs 5 with its NUL
    // The value name needs room for its NUL as well, so a count of 4 is too small.
    EXPECT_EQ(RegEnumValueA(key, 0, name.data(), &cch, nullptr, nullptr, nullptr), kErrorMoreData);
    cch = name.size();
    // There is only one value, so index 1 is past the end.
    EXPECT_EQ(RegEnumValueA(key, 1, name.data(), &cch, nullptr, nullptr, nullptr),
              kErrorNoMoreItems);
    EXPECT_EQ(RegEnumKeyExA(key, 0, name.data(), &cch), kErrorNoMoreItems);

    // A line break cannot be written to the store's file.
    EXPECT_EQ(SetText(key, "Two\nLines", "x"), kErrorInvalidParameter);
    RegKeyHandle broken = 0;
    EXPECT_EQ(RegCreateKeyExA(key, "Two\nLines", 0, 0, &broken, nullptr), kErrorInvalidParameter);

    RegKeyHandle missing = 0;
    EXPECT_EQ(RegOpenKeyExA(kHkeyLocalMachine, "SOFTWARE\\Nowhere", 0, 0, &missing),
              kErrorFileNotFound);
    // A failed open leaves the handle at 0.
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(RegDeleteValueA(key, "Missing"), kErrorFileNotFound);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TextIsKeptAsUtf16AndOtherTypesSurviveEveryRewrite) {
    // The sandbox is replaced with .reg text holding a dword, a binary and a hex(b) value. Create
    // then opens the key that already exists.
    m_Registry.Write(
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept]\n"
        "\"Number\"=dword:00000010\n\"Blob\"=hex:de,ad\n\"Q\"=hex(b):01,00,00,00,00,00,00,00\n");
    const RegKeyHandle key = Create("SOFTWARE\\Kept");
    // Setting a text value rewrites the store, and the three other values must come through that
    // rewrite unchanged.
    ASSERT_EQ(SetText(key, "Name", "日本"), kErrorSuccess);
    const std::string text = m_Registry.Text();
    EXPECT_NE(text.find("\"Number\"=dword:00000010"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Blob\"=hex:de,ad"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Q\"=hex(b):01,00,00,00,00,00,00,00"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Name\"=\"日本\""), std::string::npos) << text;

    uint32_t type = 0;
    std::array<uint8_t, 16> data{};
    uint32_t size = data.size();
    ASSERT_EQ(RegQueryValueExA(key, "Number", &type, data.data(), &size), kErrorSuccess);
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(size, 4u);
    // The dword's four bytes come back little-endian, so 0x10 is the first byte.
    EXPECT_EQ(data[0], 0x10);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysIsRefusedAndOpenHandlesSeeTheDeletion) {
    const RegKeyHandle parent = Create("SOFTWARE\\Tree");
    const RegKeyHandle child = Create("SOFTWARE\\Tree\\Child\\Leaf");
    // Child still holds Leaf, so deleting it is refused.
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), kErrorAccessDenied);
    EXPECT_EQ(RegDeleteKeyA(parent, "Child\\Leaf"), kErrorSuccess);
    // The child handle stays open, but its key is gone, so writing through it gives
    // kErrorKeyDeleted.
    EXPECT_EQ(SetText(child, "Late", "x"), kErrorKeyDeleted);
    // The lower-case name finds Child, which has had no subkeys since Leaf was deleted.
    EXPECT_EQ(RegDeleteKeyA(parent, "child"), kErrorSuccess);
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), kErrorFileNotFound);
    RegCloseKey(child);
    RegCloseKey(parent);
}

// RegKey can only be moved, so two objects never own the same handle.
static_assert(!std::is_copy_constructible_v<RegKey> && !std::is_copy_assignable_v<RegKey>);
// The moves do not throw, so a std::vector<RegKey> moves its elements when it grows instead of
// trying to copy them.
static_assert(std::is_nothrow_move_constructible_v<RegKey> &&
              std::is_nothrow_move_assignable_v<RegKey>);

TEST_F(RegistryTest, ARegKeyClosesItsHandleExactlyOnceWhoeverOwnsIt) {
    RegKeyHandle handle = 0;
    {
        RegKey first = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Owned");
        ASSERT_TRUE(first);
        handle = first.Handle();
        RegKey second = std::move(first);
        EXPECT_FALSE(first);  // a moved-from key owns nothing
        EXPECT_EQ(second.Handle(), handle);
        // The move leaves a single open handle, owned by second.
        EXPECT_EQ(OpenRegKeyCount(), 1u);

        RegKey other = RegKey::Open(kHkeyLocalMachine, "SOFTWARE");
        ASSERT_TRUE(other);
        EXPECT_EQ(OpenRegKeyCount(), 2u);
        other = std::move(second);  // closes the key it held and takes the other one
        EXPECT_EQ(OpenRegKeyCount(), 1u);
        EXPECT_EQ(other.Handle(), handle);
    }
    EXPECT_EQ(OpenRegKeyCount(), 0u);
    EXPECT_EQ(RegCloseKey(handle), kErrorInvalidHandle);  // already closed, once

    RegKey kept = RegKey::Open(kHkeyLocalMachine, "SOFTWARE\\Owned");
    // Release gives the handle up without closing it. From then on, the caller must close it.
    const RegKeyHandle released = kept.Release();
    EXPECT_FALSE(kept);
    kept.Close();  // owns nothing: closes nothing
    // The released handle is still open, so the count is 1 until the close below.
    EXPECT_EQ(OpenRegKeyCount(), 1u);
    EXPECT_EQ(RegCloseKey(released), kErrorSuccess);
}

TEST_F(RegistryTest, ARegKeyThatCannotBeOpenedSaysWhy) {
    int32_t status = kErrorSuccess;
    // The optional status pointer receives the Win32 result of the failed open.
    EXPECT_FALSE(RegKey::Open(kHkeyLocalMachine, "SOFTWARE\\Nowhere", &status));
    EXPECT_EQ(status, kErrorFileNotFound);
    bool created = false;
    EXPECT_TRUE(RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\New", &status, &created));
    EXPECT_EQ(status, kErrorSuccess);
    EXPECT_TRUE(created);
    EXPECT_TRUE(RegKey::Create(kHkeyLocalMachine, "software\\new", &status, &created));
    EXPECT_FALSE(created);
    // The last part of this path is 256 characters long, one more than a key name may have.
    EXPECT_FALSE(RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\" + std::string(256, 'k'), &status));
    EXPECT_EQ(status, kErrorInvalidParameter);

    // HiveKey takes a root by its short or its long name, without case, and gives 0 for any other
    // name.
    EXPECT_EQ(HiveKey("HKLM"), kHkeyLocalMachine);
    EXPECT_EQ(HiveKey("hkey_classes_root"), kHkeyClassesRoot);
    EXPECT_EQ(HiveKey("SOFTWARE"), 0u);
}

// A key name is at most 255 characters, counted as the system counts them (UTF-16 code units),
// however many bytes its UTF-8 takes; the same names are taken on both systems.
TEST_F(RegistryTest, AKeyNameIsAtMost255CharactersWhateverItsBytes) {
    const auto times = [](const std::string& text, size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) out += text;
        return out;
    };
    const std::string accented = "\xc3\xa9";       // é: 2 bytes, 1 character
    const std::string emoji = "\xf0\x9f\x98\x80";  // outside the basic plane: 4 bytes, 2 units
    // Emoji are counted as two units each: 127 of them with one "k" make 255 units, while 128 of
    // them make 256 and are refused. 255 é's take 510 bytes, yet they are 255 units and are taken.
    const struct {
        std::string name;
        bool taken;
    } rows[] = {
        {times("k", 255), true},         {times("k", 256), false},
        {times(accented, 255), true},    {times(accented, 256), false},
        {times(emoji, 127) + "k", true}, {times(emoji, 128), false},
    };
    RegKey parent = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Lengths");
    ASSERT_TRUE(parent);
    for (const auto& row : rows) {
        const auto label = std::to_string(row.name.size()) + " bytes";
        int32_t status = kErrorSuccess;
        // The temporary RegKey closes its handle at the end of the statement, so no handle is left
        // open.
        EXPECT_EQ(RegKey::Create(parent.Handle(), row.name, &status).IsOpen(), row.taken) << label;
        EXPECT_EQ(status, row.taken ? kErrorSuccess : kErrorInvalidParameter) << label;
    }
    // Read back from the registry's text (on Linux: the store's file parsed anew).
    m_Registry.Write(m_Registry.Text());
    const std::vector<std::string> expected = {times("k", 255), times(accented, 255),
                                               times(emoji, 127) + "k"};
    // All three long names survive the rewrite, in enumeration order.
    EXPECT_EQ(parent.SubkeyNames(), expected);
    for (const auto& name : expected) {
        EXPECT_TRUE(RegKey::Open(parent.Handle(), name)) << name.size() << " bytes";
    }
}

TEST_F(RegistryTest, TextGivesAWholeValueOfAnySize) {
    RegKey key = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Sizes");
    // The sizes lie around 255 and 256 and far beyond 65535, and each value comes back whole.
    for (const size_t size : {size_t{0}, size_t{254}, size_t{255}, size_t{256}, size_t{70000}}) {
        const std::string text(size, 'x');
        ASSERT_EQ(key.SetText("Value", text), kErrorSuccess);
        EXPECT_EQ(key.Text("value"), text) << size << " bytes";
        // The stored data is one byte longer than the text, because of its NUL.
        EXPECT_EQ(key.Value("Value")->data.size(), size + 1) << "with its NUL";
    }
    ASSERT_EQ(key.SetText("Wide", "Grüße 日本"), kErrorSuccess);
    EXPECT_EQ(key.Text("Wide"), "Grüße 日本");
    EXPECT_EQ(key.Text("Missing"), std::nullopt);

    // The store is replaced while key is still open, and the handle then sees the new values.
    m_Registry.Write(
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sizes]\n"
        "\"Bare\"=hex(1):61,00,62,00\n\"N\"=dword:0000002a\n");
    EXPECT_EQ(key.Text("Bare"), "ab");  // stored without a NUL
    const auto number = key.Value("N");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->type, kRegDword);
    // 0x2a in four little-endian bytes.
    EXPECT_EQ(number->data, std::string("\x2a\0\0\0", 4));
    // SetValue stores the type and bytes of the value read, so the copy reappears as a dword.
    ASSERT_EQ(key.SetValue("Copy", *number), kErrorSuccess);
    EXPECT_NE(m_Registry.Text().find("\"Copy\"=dword:0000002a"), std::string::npos);
    EXPECT_EQ(key.DeleteValue("Copy"), kErrorSuccess);
    EXPECT_EQ(key.DeleteValue("Copy"), kErrorFileNotFound);
}

TEST_F(RegistryTest, SubkeyNamesAndValueNamesComeInEnumerationOrderWhole) {
    RegKey key = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Order");
    // 255 is the longest name allowed, and "z" sorts it last.
    const std::string longest(255, 'z');
    for (const std::string& name : {std::string("beta"), std::string("Alpha"), longest,
                                    std::string("GAMMA"), std::string("delta")}) {
        ASSERT_TRUE(RegKey::Create(key.Handle(), name));
        // Each name serves both as a subkey, whose temporary RegKey closes at once, and as a
        // value.
        ASSERT_EQ(key.SetText(name, "x"), kErrorSuccess);
    }
    const std::vector<std::string> expected = {"Alpha", "beta", "delta", "GAMMA", longest};
    EXPECT_EQ(key.SubkeyNames(), expected);
    EXPECT_EQ(key.ValueNames(), expected);
    const auto values = key.Values();
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), expected.size());
    EXPECT_EQ(values->front().name, "Alpha");
    // Values carry their raw data, so the REG_SZ "x" includes its NUL.
    EXPECT_EQ(values->front().value.data, std::string("x\0", 2));

    EXPECT_EQ(key.DeleteSubkey("beta"), kErrorSuccess);
    EXPECT_EQ(key.SubkeyNames()->front(), "Alpha");
    EXPECT_EQ(key.SubkeyNames()->size(), 4u);
    const RegKey empty = RegKey::Open(key.Handle(), "Alpha");
    // A key with no subkeys gives an empty vector, while a RegKey that is not open gives
    // std::nullopt.
    EXPECT_EQ(empty.SubkeyNames(), std::vector<std::string>{});
    EXPECT_EQ(RegKey().SubkeyNames(), std::nullopt);  // not open
}

TEST_F(RegistryTest, NamesAndTextsThatAreNotUtf8AreRefusedAndNeverReachTheFile) {
    RegKey key = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Utf8");
    ASSERT_EQ(key.SetText("Good", "1"), kErrorSuccess);
    // Kept to show afterwards that none of the refused calls wrote anything.
    const std::string before = m_Registry.Text();
    // Each of these byte strings is not well-formed UTF-8.
    for (const std::string& bad :
         {std::string("bad\xff"), std::string("\xc0\x80"), std::string("\xed\xa0\x80"),
          std::string("cut\xf0\x9f\x98"), std::string("\xf4\x90\x80\x80"), std::string("\x80")}) {
        const auto row = testing::PrintToString(bad);
        int32_t status = kErrorSuccess;
        EXPECT_FALSE(RegKey::Create(key.Handle(), bad, &status)) << row;
        EXPECT_EQ(status, kErrorInvalidParameter) << row;
        // A bad part later in a path is refused as well, not only a bad last name.
        EXPECT_FALSE(RegKey::Create(key.Handle(), "Level\\" + bad, &status)) << row;
        EXPECT_EQ(status, kErrorInvalidParameter) << row;
        EXPECT_FALSE(RegKey::Open(key.Handle(), bad, &status)) << row;
        EXPECT_EQ(status, kErrorInvalidParameter) << row;
        EXPECT_EQ(key.SetText(bad, "x"), kErrorInvalidParameter) << row;
        EXPECT_EQ(key.DeleteValue(bad), kErrorInvalidParameter) << row;
        EXPECT_EQ(key.DeleteSubkey(bad), kErrorInvalidParameter) << row;
        for (const uint32_t type : {kRegSz, kRegExpandSz, kRegMultiSz}) {
            // The three text types are checked with a NUL appended, as stored text carries one.
            EXPECT_EQ(key.SetValue("Text", {type, bad + '\0'}), kErrorInvalidParameter)
                << row << " type " << type;
        }
        // Data of other types are bytes, not text.
        EXPECT_EQ(key.SetValue("Bytes", {kRegBinary, bad}), kErrorSuccess) << row;
        EXPECT_EQ(key.DeleteValue("Bytes"), kErrorSuccess) << row;
    }
    EXPECT_EQ(m_Registry.Text(), before);
    // The refusals leave the key usable.
    EXPECT_EQ(key.SetText("Later", "still usable"), kErrorSuccess);
    EXPECT_EQ(key.Text("Later"), "still usable");
}

TEST_F(RegistryTest, TextsComeBackExactlyThroughTheApiAndTheFile) {
    RegKey key = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Exact");
    const std::string texts[] = {
        "\xef\xbb\xbfHello",                  // U+FEFF at the start
        "Hel\xef\xbb\xbflo",                  // and in the middle
        "\xef\xbf\xbeHello",                  // U+FFFE: nothing is byte-swapped
        "\xef\xbf\xbf",                       // U+FFFF
        "\xf0\x9f\x98\x80 \xf0\x9f\x8e\x89",  // emoji, outside the basic plane
        "Gr\xc3\xbc\xc3\x9f"
        "e caf\xc3\xa9",                         // Latin-1
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",  // CJK
    };
    for (const auto& text : texts) {
        const auto row = testing::PrintToString(text);
        // Each text serves as both the value's name and its data.
        ASSERT_EQ(key.SetText(text, text), kErrorSuccess) << row;
        EXPECT_EQ(key.Text(text), text) << row;
    }
    // Read again from the registry's text, not from what this process remembers: on Linux a
    // new file of the store (written beside the old one and renamed: another file, parsed
    // anew), on Windows every value set again from the text.
    m_Registry.Write(m_Registry.Text());
    const auto values = key.Values();
    ASSERT_TRUE(values);
    // There is one value per text, so no two of these names were taken as the same name.
    ASSERT_EQ(values->size(), std::size(texts));
    for (const auto& text : texts) {
        EXPECT_EQ(key.Text(text), text) << testing::PrintToString(text);
    }
    for (const auto& value : *values) {
        // After the reread, each value's data is its own name followed by a NUL.
        EXPECT_EQ(value.value.data, value.name + '\0') << testing::PrintToString(value.name);
    }
}
