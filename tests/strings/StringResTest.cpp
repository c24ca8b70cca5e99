/*
 * Tests string lookup by number: each number's thousand block and the current language code name a
 * resource library, such as \ENU45000.DLL for 45001. Libraries load on first use, first from the
 * program folder and then from the Bin folder under the registry's InstallDirectory, and stay
 * listed in ResLibraries. Changing to a different language frees them all. Missing strings fall
 * back to their block's base string formatted with the number. The formatting helpers replace %n%
 * placeholders without rescanning what they insert, and positions past 32,767 characters raise
 * error 6.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ErrorOf.h"
#include "FixtureDlls.h"
#include "SeparatorScope.h"
#include "StringResFixture.h"
#include "TempFolder.h"
#include "platform/resources/LanguageCode.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/resources/ResourceLibraryForTesting.h"
#include "platform/system/Files.h"
#include "platform/system/FilesForTesting.h"
#include "settings/RegEntry.h"
#include "strings/modStringRes.h"

using automation::Variant;
using automation::VariantArray;
using namespace modStringRes;

TEST_F(StringResTest, LoadsALibraryOnceFromTheProgramFolder) {
    // 45001 loads ENU45000 and 45006 reuses it from the same block; 40008 then adds ENU40000.
    EXPECT_EQ(GetResString(45001),
              "Answer each prompt on the machine to record its position. Answer R to finish.");
    ASSERT_EQ(ResLibraries().size(), 1u);
    EXPECT_EQ(ResLibraries()[0].FileName, "\\ENU45000.DLL");
    EXPECT_EQ(GetResString(45006), "Cancel");
    EXPECT_EQ(ResLibraries().size(), 1u);
    EXPECT_EQ(FindResLibrary("\\ENU45000.DLL"), ResLibraries()[0].Handle);
    EXPECT_EQ(FindResLibrary("\\enu45000.dll"), 0u);  // names compare exactly
    EXPECT_EQ(GetResString(40008), "Help");
    EXPECT_EQ(ResLibraries().size(), 2u);
    EXPECT_TRUE(m_Registry.Untouched()) << m_Registry.Text();  // the registry was not needed
}

TEST_F(StringResTest, TheLanguageSelectsTheLibraries) {
    struct Case {
        int32_t language;
        int32_t expectedId;
        std::string code;
        std::string text;
    };
    // Language 0 becomes 1033 and -1 selects the PIG library. 1049 has no code of its own, so it
    // reads English while its id stays 1049.
    const Case cases[] = {
        {0, 1033, "ENU", "Help"},      {1031, 1031, "DEU", "Hilfe"}, {1036, 1036, "FRA", "Aide"},
        {1041, 1041, "JPN", "ヘルプ"}, {-1, -1, "PIG", "[Héļp !]"},  {1049, 1049, "ENU", "Help"},
    };
    for (const auto& c : cases) {
        int32_t language = c.language;
        CloseStringRes();
        InitStringRes();
        EXPECT_TRUE(SetResLanguage(language));
        // SetResLanguage writes the id it settled on back into its argument.
        EXPECT_EQ(language, c.expectedId);
        EXPECT_EQ(CurrentLanguageCode(), c.code);
        EXPECT_EQ(GetResString(40008), c.text) << c.code;
    }
    Start(1033);
    EXPECT_EQ(GetResString(40008, 1031), "Hilfe");  // for this lookup only
    EXPECT_EQ(GetResString(40008), "Help");
    // The one-off German lookup loaded its own library beside the English one, so two are listed.
    EXPECT_EQ(ResLibraries().size(), 2u);
}

TEST_F(StringResTest, ANewLanguageFreesEveryLibraryAndTheSameLanguageNone) {
    GetResString(45001);
    GetResString(40008);
    // The baseline includes both English libraries loaded just above.
    const size_t loaded = platform::LoadedLibraryCount();
    int32_t same = 1033;
    SetResLanguage(same);
    EXPECT_EQ(ResLibraries().size(), 2u);
    EXPECT_EQ(platform::LoadedLibraryCount(), loaded);
    int32_t german = 1031;
    // A different language frees both libraries; the next lookup loads the German one.
    SetResLanguage(german);
    EXPECT_TRUE(ResLibraries().empty());
    EXPECT_EQ(platform::LoadedLibraryCount(), loaded - 2);
    EXPECT_EQ(GetResString(45006), "Abbrechen");
}

TEST_F(StringResTest, FindsTheLibraryInTheInstallationsBinFolder) {
    const testing_support::TempFolder empty;
    const testing_support::TempFolder install;
    const std::string library = platform::ProgramFolder() + "/ENU45000.DLL";
    platform::SetProgramFolderOverride(empty.Path());
    // With an empty program folder and no InstallDirectory yet, the lookup gives the not-found
    // text.
    EXPECT_EQ(GetResString(45002), "Error: Resource File Not Found");
    EXPECT_TRUE(ResLibraries().empty());
    EXPECT_NE(m_Registry.Text().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]"),
              std::string::npos);  // the key is created when missing

    ASSERT_TRUE(std::filesystem::copy_file(library, install.Folder("Bin") + "/ENU45000.DLL"));
    {
        RegEntry entry;
        entry.CreateKey("Common");
        // The entry is destroyed at the end of this block, so its key is closed before the next
        // lookup reads InstallDirectory.
        entry.SetString("InstallDirectory", install.Path());
    }
    EXPECT_EQ(GetResString(45002), "Record Move");
    ASSERT_EQ(ResLibraries().size(), 1u);
    EXPECT_EQ(ResLibraries()[0].FileName, "\\ENU45000.DLL");
}

TEST_F(StringResTest, AMissingStringShowsItsBlocksBaseString) {
    // 45009 is missing from its library. Base string 45000 is used with %0% set to 45009, and
    // block 40000's base does the same for 40999.
    EXPECT_EQ(GetResString(45009), "Record Move: text 45009 is missing.");
    EXPECT_EQ(GetResString(40999), "Text 40999 is missing.");
    // Block 0's library does not exist, and neither does block 46000's, so both give the not-found
    // text.
    EXPECT_EQ(GetResString(500), "Error: Resource File Not Found");  // \ENU00000.DLL
    EXPECT_EQ(GetResString(46000), "Error: Resource File Not Found");

    platform::SetProgramFolderOverride(testing_support::FixtureDlls() + "/nobase");
    Start(1033);
    // The nobase fixture holds 45001 but no base string 45000, so a missing string gives the
    // not-found text.
    EXPECT_EQ(GetResString(45001), "Only text");
    EXPECT_EQ(GetResString(45009), "Error: Resource File Not Found");
    EXPECT_EQ(GetResString(45010).size(), 1022u);  // cut at the 1024-byte buffer
}

TEST_F(StringResTest, NothingIsServedBeforeTheModuleIsReady) {
    CloseStringRes();
    EXPECT_FALSE(IsStringResReady());
    EXPECT_EQ(GetResString(45001), "");
    EXPECT_EQ(FormatResString(45000, {Variant("x")}), "");
    EXPECT_EQ(GetCaptionText("@45006"), "");
    EXPECT_EQ(GetResLibrary(45001), 0u);
    InitStringRes();
    EXPECT_TRUE(IsStringResReady());
    // Ready again, yet no language is set, so the code is still empty.
    EXPECT_EQ(CurrentLanguageCode(), "");
}

TEST_F(StringResTest, FormatResStringPutsTheValuesIn) {
    testing_support::SeparatorScope point(".");  // 2.5 below
    // The base string 45000 serves as the format: 7 fills %0%, a Missing argument leaves %0% in
    // place, and 2.5 follows the "." separator.
    EXPECT_EQ(FormatResString(45000, {Variant(int32_t(7))}), "Record Move: text 7 is missing.");
    EXPECT_EQ(FormatResString(45000, {Variant::Missing(), Variant("one")}),
              "Record Move: text %0% is missing.");
    EXPECT_EQ(FormatResString(45000, {Variant(2.5)}), "Record Move: text 2.5 is missing.");
}

TEST_F(StringResTest, ReplaceArgsFollowsTheArrayAndChainsItsValues) {
    VariantArray args({0, 10});
    args.At(0) = Variant("%1%");
    args.At(1) = Variant("one");
    args.At(2) = Variant::Null();  // cannot be text: its placeholder stays
    args.At(3) = Variant::Missing();
    args.At(10) = Variant("ten");
    // Steps run in index order. %0% becomes "%1%", then the %1% step replaces that too, giving
    // "one one". Null and Missing leave %2% and %3%, and index 10 fills %10%.
    EXPECT_EQ(ReplaceArgs("%0% %1% %2% %3% %10% %0%", args), "one one %2% %3% ten one");

    VariantArray shifted({5, 6});
    shifted.At(5) = Variant("five");
    shifted.At(6) = Variant(true);
    // %4% lies below the array's lower bound 5 and stays; true becomes "True".
    EXPECT_EQ(ReplaceArgs("%4% %5% %6%", shifted), "%4% five True");

    VariantArray ten({0, 9});
    for (int32_t i = 0; i <= 9; ++i) ten.At(i) = Variant::Missing();
    EXPECT_EQ(ReplaceArgs("%10%", ten), "%10%");  // never more than %9% from FormatResString
}

TEST_F(StringResTest, ReplaceTextNeverRescansWhatItPutIn) {
    // "aaa" with a doubled to aa gives six a's, not an endless loop. The inserted "%0%x" is not
    // searched again.
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"%0%%0%", "%0%", "%0%x", "%0%x%0%x"},
        {"abc", "B", "x", "abc"},  // exact case
        {"abc", "", "x", "abc"},      {"", "a", "x", ""},
    };
    for (const auto& [text, find, replacement, expected] : cases) {
        EXPECT_EQ(ReplaceText(text, find, replacement), expected) << text << "/" << find;
    }
}

TEST_F(StringResTest, CaptionTokens) {
    // One character is one automation character (a UTF-16 unit), whatever its UTF-8 bytes; a
    // character outside the basic plane is two units, so an emoji alone is bracketed.
    const std::pair<std::string, std::string> cases[] = {
        {"@45006", "Cancel"},
        {"X", "X"},
        {"\xC3\xA9", "\xC3\xA9"},                    // é, two bytes
        {"\xE6\x97\xA5", "\xE6\x97\xA5"},            // 日, three bytes
        {"\xF0\x9F\x98\x80", "[\xF0\x9F\x98\x80]"},  // 😀, two units
        {"\xC3\xA9\xC3\xA9", "[\xC3\xA9\xC3\xA9]"},
        {"Cancel", "[Cancel]"},
        {"", "[]"},
    };
    for (const auto& [token, text] : cases) EXPECT_EQ(GetCaptionText(token), text) << token;
    // "@abc" has no number after the @, raising error 13.
    EXPECT_EQ(testing_support::ErrorOf([] { GetCaptionText("@abc"); }), 13);
}

TEST_F(StringResTest, APlaceholderBeyondTheSixteenBitPositionsStays) {
    // The step for %0% fails on its second occurrence (past character 32,767) and is skipped as
    // a whole; the step for %1% still runs.
    const std::string tail = std::string(32760, 'x') + "%0%";
    VariantArray args({0, 1});
    args.At(0) = Variant("zero");
    args.At(1) = Variant("one");
    EXPECT_TRUE(ReplaceArgs("%0% %1% " + tail, args) == "%0% one " + tail);
    EXPECT_EQ(testing_support::ErrorOf([&] { ReplaceText("%0% " + tail, "%0%", "zero"); }), 6);
    // A placeholder that ends at character 32,767 is the last that is replaced.
    const std::string fits = std::string(32763, 'x') + "%0%";
    EXPECT_TRUE(ReplaceArgs(fits, args) == std::string(32763, 'x') + "zero");
    const std::string beyond = std::string(32764, 'x') + "%0%";
    EXPECT_TRUE(ReplaceArgs(beyond, args) == beyond);
}

TEST(ResLibraryFileName, SignThenAtLeastFiveDigits) {
    const std::pair<int32_t, const char*> cases[] = {
        {45001, "\\ENU45000.DLL"},
        {40999, "\\ENU40000.DLL"},
        {500, "\\ENU00000.DLL"},
        {0, "\\ENU00000.DLL"},
        {-1, "\\ENU00000.DLL"},  // the block truncates toward zero: 0
        {-999, "\\ENU00000.DLL"},
        {-1500, "\\ENU-01000.DLL"},
        {-45001, "\\ENU-45000.DLL"},
        {123456, "\\ENU123000.DLL"},
        {2147483647, "\\ENU2147483000.DLL"},
        {-2147483647 - 1, "\\ENU-2147483000.DLL"},
    };
    // Blocks truncate toward zero and are written with a sign and at least five digits: 500 gives
    // 00000, -1500 gives -01000, and 123456 gives 123000.
    for (const auto& [n, name] : cases) EXPECT_EQ(ResLibraryFileName("ENU", n), name) << n;
}

TEST_F(StringResTest, ANegativeStringNumberLoadsItsSignedBlocksLibrary) {
    const testing_support::TempFolder folder;
    // The English 40000 library is copied under the signed name so that -1500, block -1000, finds
    // it.
    ASSERT_TRUE(std::filesystem::copy_file(platform::ProgramFolder() + "/ENU40000.DLL",
                                           folder / "ENU-01000.DLL"));
    platform::SetProgramFolderOverride(folder.Path());
    // The copy has no string -1500, so the text is the not-found message, yet the library stays
    // listed.
    EXPECT_EQ(GetResString(-1500), "Error: Resource File Not Found") << "no such string";
    ASSERT_EQ(ResLibraries().size(), 1u);
    EXPECT_EQ(ResLibraries()[0].FileName, "\\ENU-01000.DLL");
}

TEST(StringBlock, TruncatesToTheThousand) {
    const std::pair<int32_t, int32_t> cases[] = {
        {45001, 45000}, {40999, 40000}, {999, 0}, {45000, 45000}, {0, 0}, {-1, 0}, {-1500, -1000}};
    for (const auto& [n, block] : cases) EXPECT_EQ(StringBlock(n), block) << n;
}

TEST(LanguageCode, TableAndDefault) {
    const std::pair<int32_t, const char*> cases[] = {
        {2052, "CHS"}, {1028, "CHT"}, {1030, "DAN"}, {1043, "NLD"}, {2067, "NLB"}, {1033, "ENU"},
        {2057, "ENG"}, {3081, "ENA"}, {4105, "ENC"}, {6153, "ENI"}, {5129, "ENZ"}, {1036, "FRA"},
        {2060, "FRB"}, {3084, "FRC"}, {4108, "FRS"}, {1031, "DEU"}, {3079, "DEA"}, {2055, "DES"},
        {1040, "ITA"}, {2064, "ITS"}, {1041, "JPN"}, {1042, "KOR"}, {1044, "NOR"}, {2068, "NON"},
        {-1, "PIG"},   {1046, "PTB"}, {2070, "PTG"}, {1034, "ESP"}, {2058, "ESM"}, {3082, "ESN"},
        {1053, "SVE"}, {1049, "ENU"}, {0, "ENU"},
    };
    // Ids outside the table, such as 1049 and 0, give ENU; -1 gives PIG.
    for (const auto& [id, code] : cases) EXPECT_EQ(modUtilities::GetLanguageCode(id), code) << id;
}
