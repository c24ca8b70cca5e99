#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"

namespace fs = std::filesystem;

namespace {

class ProfileFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("jantrel-profile-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = (folder / "part.ini").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Read(const std::string& section, const std::string& key, uint32_t size = 4096,
                     const std::string& def = "") {
        std::string buffer;
        const uint32_t n = platform::GetPrivateProfileString(section, key, def, buffer, size, file);
        EXPECT_EQ(n, buffer.size());
        return buffer;
    }

    fs::path folder;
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
