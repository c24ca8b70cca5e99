#include <gtest/gtest.h>

#include <filesystem>

#include "CLocaleScope.h"
#include "TempFolder.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"

namespace fs = std::filesystem;

namespace {

class ProfileFile : public ::testing::Test {
  protected:
    void SetUp() override { file = (folder / "part.ini").string(); }

    std::string Read(const std::string& section, const std::string& key, uint32_t size = 4096,
                     const std::string& def = "") {
        std::string buffer;
        const uint32_t n = platform::GetPrivateProfileString(section, key, def, buffer, size, file);
        EXPECT_EQ(n, buffer.size());
        return buffer;
    }

    // A name list (null section or null key): the bytes that the count covers, and the whole
    // buffer.
    std::pair<std::string, std::string> List(const std::optional<std::string>& section,
                                             uint32_t size = 4096) {
        std::string buffer;
        const uint32_t n =
            platform::GetPrivateProfileString(section, std::nullopt, "x", buffer, size, file);
        EXPECT_LE(buffer.size(), size);
        return {buffer.substr(0, n), buffer};
    }

    testing_support::TempFolder temp;
    fs::path folder = temp.Path();
    std::string file;
};

}  // namespace

TEST_F(ProfileFile, ReadsValuesWithTheRoutinesRules) {
    ASSERT_TRUE(platform::WriteFileAtomically(
        file,
        "; comment\n[ Last Seq ]\n  Point = 7 \nquoted=\"a b\"\nsingle='x'\nmixed=\"y'\n"
        "empty=\n[Other]\npoint=9\n[last seq]\npoint=11\n"));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Last Seq", "Point", "7"},  // trimmed, spaces around "=" and inside [ ] dropped
        {"LAST SEQ", "POINT", "7"},  // case-insensitive, the first match wins
        {"Last Seq", "quoted", "a b"},      {"Last Seq", "single", "x"},
        {"Last Seq", "mixed", "\"y'"},  // only a matching pair is stripped
        {"Last Seq", "empty", ""},          {"Other", "point", "9"},
        {"Last Seq", "missing", "default"}, {"Missing", "Point", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.section, c.key, 4096, "default"), c.value) << c.section << "/" << c.key;
    }
}

TEST_F(ProfileFile, MissingFileGivesTheDefaultAndValuesAreCutToTheBuffer) {
    EXPECT_EQ(Read("S", "K", 4096, "fallback"), "fallback");
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[S]\nK=abcdef\nU=\xC3\xA9\xC3\xA9\n"));
    EXPECT_EQ(Read("S", "K", 4), "abc");
    EXPECT_EQ(Read("S", "U", 4), "\xC3\xA9") << "never splits a character";
    EXPECT_EQ(Read("S", "K", 1), "");
}

TEST_F(ProfileFile, WritesReplaceInPlaceAppendKeysAndSectionsAndKeepOtherLines) {
    ASSERT_TRUE(platform::WriteFileAtomically(
        file,
        "; keep me\r\n[LastSeqUsed]\r\nMeasurePoint=41\r\nOther = x\r\n\r\n[Next]\r\nA=1\r\n"));
    ASSERT_TRUE(platform::WritePrivateProfileString("lastseqused", "measurepoint", "42", file));
    ASSERT_TRUE(platform::WritePrivateProfileString("LastSeqUsed", "New", "v", file));
    ASSERT_TRUE(platform::WritePrivateProfileString("Added", "K", "1", file));
    EXPECT_EQ(platform::ReadWholeFile(file),
              "; keep me\r\n[LastSeqUsed]\r\nMeasurePoint=42\r\nOther = x\r\nNew=v\r\n\r\n"
              "[Next]\r\nA=1\r\n[Added]\r\nK=1\r\n");
}

TEST_F(ProfileFile, WriteCreatesAMissingFileButNotItsFolder) {
    ASSERT_TRUE(platform::WritePrivateProfileString("LastSeqUsed", "MeasurePoint", "1", file));
    EXPECT_EQ(platform::ReadWholeFile(file), "[LastSeqUsed]\nMeasurePoint=1\n");
    const std::string nested = (folder / "no" / "part.ini").string();
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "1", nested));
    EXPECT_FALSE(fs::exists(folder / "no"));
}

TEST_F(ProfileFile, AtomicWriteLeavesNoTemporaryFilesAndKeepsTheBom) {
    ASSERT_TRUE(platform::WriteFileAtomically(file, "\xEF\xBB\xBF[S]\nK=1\n"));
    ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "2", file));
    EXPECT_EQ(platform::ReadWholeFile(file), "\xEF\xBB\xBF[S]\nK=2\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileFile, WriteFailsAndChangesNothingWhenThePathCannotBeRead) {
    // A folder where the file should be: it exists but cannot be read as a file.
    fs::create_directories(file);
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "2", file));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(Read("S", "K", 4096, "none"), "none");
}

TEST_F(ProfileFile, NullSectionListsSectionsAndNullKeyListsKeysOnceEach) {
    EXPECT_EQ(List(std::nullopt).first, "") << "missing file";
    ASSERT_TRUE(platform::WriteFileAtomically(
        file, "[Alpha]\nx=1\n; note\nY = 2\nx=3\n[beta]\n[ALPHA]\nz=4\n[Gamma]\nw\n"));
    using namespace std::string_literals;
    EXPECT_EQ(List(std::nullopt).first, "Alpha\0beta\0Gamma\0"s);
    EXPECT_EQ(List(std::nullopt).second, "Alpha\0beta\0Gamma\0\0"s) << "a final NUL";
    EXPECT_EQ(List("alpha"s).first, "x\0Y\0"s) << "the first section of the name";
    EXPECT_EQ(List("Gamma"s).first, "w\0"s) << "a line without = is a key";
    EXPECT_EQ(List("beta"s).first, "");
    EXPECT_EQ(List("Missing"s).first, "");
}

TEST_F(ProfileFile, AListThatDoesNotFitIsCutToTheSizeLessTwo) {
    using namespace std::string_literals;
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[ABC]\n[DEF]\n[\xC3\xA9\xC3\xA9]\n"));
    const struct {
        uint32_t size;
        std::string kept;
    } cases[] = {
        {14, "ABC\0DEF\0\xC3\xA9\xC3\xA9\0"s},  // fits with its final NUL
        {13, "ABC\0DEF\0\xC3\xA9"s},            // 11 bytes would split a character: 10 are kept
        {12, "ABC\0DEF\0\xC3\xA9"s},            // size - 2, the last name without its NUL
        {6, "ABC\0"s},
        {5, "ABC"},
        {2, ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        const auto [kept, buffer] = List(std::nullopt, c.size);
        EXPECT_EQ(kept, c.kept) << c.size;
        if (c.size >= 2 && c.size < 14) {
            EXPECT_EQ(buffer, c.kept + "\0\0"s) << c.size;
        }
    }
}

TEST_F(ProfileFile, NullKeyDeletesTheSectionAndNullValueTheKey) {
    ASSERT_TRUE(
        platform::WriteFileAtomically(file, "; top\n[A]\nx=1\ny=2\nX=3\n[B]\nz=1\n[a]\nw=5\n"));
    ASSERT_TRUE(platform::WritePrivateProfileString("A", "x", std::nullopt, file));
    EXPECT_EQ(platform::ReadWholeFile(file), "; top\n[A]\ny=2\n[B]\nz=1\n[a]\nw=5\n");
    ASSERT_TRUE(platform::WritePrivateProfileString("a", std::nullopt, std::nullopt, file));
    EXPECT_EQ(platform::ReadWholeFile(file), "; top\n[B]\nz=1\n") << "every section of the name";
    // Deleting what is not there changes nothing, and a null section writes nothing.
    ASSERT_TRUE(platform::WritePrivateProfileString("B", "missing", std::nullopt, file));
    ASSERT_TRUE(platform::WritePrivateProfileString("Missing", std::nullopt, std::nullopt, file));
    ASSERT_TRUE(platform::WritePrivateProfileString(std::nullopt, "k", "v", file));
    EXPECT_EQ(platform::ReadWholeFile(file), "; top\n[B]\nz=1\n");
}

TEST_F(ProfileFile, DeletingFromAMissingFileCreatesNothing) {
    EXPECT_TRUE(platform::WritePrivateProfileString("S", std::nullopt, std::nullopt, file));
    EXPECT_TRUE(platform::WritePrivateProfileString("S", "K", std::nullopt, file));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProfileFile, BackslashesInTheFileNameAreSeparators) {
    const std::string windowsStyle = (folder / "nested").string() + "\\part.ini";
    fs::create_directories(folder / "nested");
    ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "1", windowsStyle));
    EXPECT_EQ(platform::ReadWholeFile((folder / "nested" / "part.ini").string()), "[S]\nK=1\n");
}

// Qt sets the C library's locale from the environment. Under Turkish rules "i" and "I" are no
// pair, but section and key names fold their ASCII letters only: the counter is found and
// replaced where it stands.
TEST_F(ProfileFile, NamesMatchWhateverTheCLibrarysLocale) {
    testing_support::CLocaleScope locale;
    ASSERT_TRUE(locale.Set("tr_TR.UTF-8"));
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[LASTSEQUSED]\nMEASUREPOINT=5\n"));
    EXPECT_EQ(Read("LastSeqUsed", "MeasurePoint"), "5");
    EXPECT_EQ(Read("lastseqused", "measurepoint"), "5");
    ASSERT_TRUE(platform::WritePrivateProfileString("LastSeqUsed", "MeasurePoint", "6", file));
    EXPECT_EQ(platform::ReadWholeFile(file), "[LASTSEQUSED]\nMEASUREPOINT=6\n");
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[S]\nMeasurePoint=1\nMEASUREPOINT=2\n"));
    using namespace std::string_literals;
    EXPECT_EQ(List("s"s).first, "MeasurePoint\0"s) << "a name is listed once";
}
