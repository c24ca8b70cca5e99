// Listings, attributes and folders: what every system does alike. FileSystemTest_posix.cpp and
// FileSystemTest_win.cpp hold each system's own meanings (links, hidden entries, short names).
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "platform/system/FileSystem.h"

using namespace platform;
using testing_support::PathOf;
using Names = std::vector<std::string>;

namespace {

// A folder of ordinary files and one subfolder, names in several scripts among them.
class PortableFolder : public ::testing::Test {
  protected:
    // Builds five files and a subfolder holding one file under dir; the path that m_Root.Folder
    // returns is kept in dir, and every pattern in the tests is built from it.
    void SetUp() override {
        dir = m_Root.Folder("dir");
        m_Root.File("dir/a.txt");
        m_Root.File("dir/b.dat");
        m_Root.File("dir/\xC3\xA9.bin");
        m_Root.File(
            "dir/Gr\xC3\xBC\xC3\x9F"
            "e.ini");
        m_Root.File("dir/\xE6\x97\xA5\xE6\x9C\xAC.ini");
        m_Root.File("dir/sub/inner.txt");
    }

    testing_support::TempFolder m_Root;
    std::string dir;
};

// Each name is split into two literals so that a hex escape stops before the next letter: "\x9Fe"
// would read 'e' as one more hex digit. These are the same bytes as the files made in SetUp.
const std::string kGerman =
    "Gr\xC3\xBC\xC3\x9F"
    "e.ini";
const std::string kJapanese = "\xE6\x97\xA5\xE6\x9C\xAC.ini";

}  // namespace

TEST_F(PortableFolder, ListingsFollowThePatternAndTheFolderBitOfTheMask) {
    // Listings come sorted by bytes: "Gr..." ('G' is 0x47) comes before "a.txt", and the
    // multi-byte names come last. With mask 0 the listing shows files only, without "sub", "." or
    // "..".
    const Names ordinary = {kGerman, "a.txt", "b.dat", "\xC3\xA9.bin", kJapanese};
    const struct {
        std::string pattern;
        uint32_t mask;
        Names names;
    } cases[] = {
        {dir + "/*", 0, ordinary},
        {dir + "/*.*", 0, ordinary},
        {dir + "/", 0, ordinary},
        {dir + "\\*.*", 0, ordinary},
        {dir + "/*",
         kFileAttributeDirectory,
         {".", "..", kGerman, "a.txt", "b.dat", "sub", "\xC3\xA9.bin", kJapanese}},
        {dir + "/*.txt", 0, {"a.txt"}},
        {dir + "/*.ini", 0, {kGerman, kJapanese}},
        {dir + "/?.*", 0, {"a.txt", "b.dat", "\xC3\xA9.bin"}},  // ? is one character
        {dir + "/*xt", 0, {"a.txt"}},
        {dir + "/a.txt", 0, {"a.txt"}},
        {dir + "/" + kJapanese, 0, {kJapanese}},
        {dir + "/sub", 0, {}},
        {dir + "/sub", kFileAttributeDirectory, {"sub"}},
        {dir + "/missing.txt", 0, {}},
        {dir + "/nowhere/*", 0, {}},
        {dir + "/a.txt/*", 0, {}},
    };
    // Each listing must succeed, that is return an engaged optional, and hold exactly the expected
    // names in the expected order.
    for (const auto& c : cases) {
        const auto names = ListEntries(c.pattern, c.mask);
        ASSERT_TRUE(names) << c.pattern;
        EXPECT_EQ(*names, c.names) << c.pattern << " mask " << c.mask;
    }
    // Only an empty pattern or one with an embedded NUL fails outright; std::string("/a\0b", 4)
    // keeps the NUL that a plain literal would end at.
    EXPECT_FALSE(ListEntries(""));
    EXPECT_FALSE(ListEntries(dir + std::string("/a\0b", 4)));
    EXPECT_TRUE(AnyFileMatches(dir + "/*.ini"));
    EXPECT_FALSE(AnyFileMatches(dir + "/*.exe"));
}

TEST_F(PortableFolder, AttributesTellFoldersAndTheReadOnlyBitWhichCanBeSetAndCleared) {
    for (const std::string& name : {std::string("a.txt"), kGerman, kJapanese}) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        const auto before = GetFileAttributes(path);
        ASSERT_TRUE(before);
        // New files carry neither the folder bit nor the read-only bit. Setting the read-only bit
        // and then 0 must round-trip for ASCII, German and Japanese names alike.
        EXPECT_FALSE(*before & (kFileAttributeDirectory | kFileAttributeReadonly));
        EXPECT_TRUE(SetFileAttributes(path, kFileAttributeReadonly));
        EXPECT_TRUE(*GetFileAttributes(path) & kFileAttributeReadonly);
        EXPECT_TRUE(SetFileAttributes(path, 0));
        EXPECT_FALSE(*GetFileAttributes(path) & kFileAttributeReadonly);
    }
    // A folder is recognized with or without a trailing separator and with either separator.
    for (const std::string& folder : {dir, dir + "/sub", dir + "/sub/", dir + "\\sub"}) {
        SCOPED_TRACE(folder);
        const auto attributes = GetFileAttributes(folder);
        ASSERT_TRUE(attributes);
        EXPECT_TRUE(*attributes & kFileAttributeDirectory);
    }
    // Mixed separators inside one path work too. A missing entry, a wildcard pattern or an empty
    // path give nullopt, and setting attributes on a missing entry fails.
    EXPECT_TRUE(GetFileAttributes(dir + "/sub\\inner.txt"));
    EXPECT_EQ(GetFileAttributes(dir + "/missing"), std::nullopt);
    EXPECT_EQ(GetFileAttributes(dir + "/*.txt"), std::nullopt);
    EXPECT_EQ(GetFileAttributes(""), std::nullopt);
    EXPECT_FALSE(SetFileAttributes(dir + "/missing", 0));
}

TEST_F(PortableFolder, FoldersAreMadeAndRemovedAndFilesDeleted) {
    const std::string made = dir + "/\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84";  // "new" in Japanese
    // The folder name is Japanese, so creation goes through a non-ASCII path as well as the
    // backslash form below.
    EXPECT_EQ(CreateDirectory(made), FolderError::None);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(made)));
    EXPECT_EQ(CreateDirectory(dir + "\\new"), FolderError::None);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(dir + "/new")));
    // A missing parent gives PathNotFound, and so does an empty path. Making a folder that already
    // exists gives AccessDenied, not None.
    EXPECT_EQ(CreateDirectory(dir + "/no/such"), FolderError::PathNotFound);
    EXPECT_EQ(CreateDirectory(""), FolderError::PathNotFound);
    EXPECT_EQ(CreateDirectory(made), FolderError::AccessDenied) << "it exists";

    // RemoveDirectory refuses a folder that is not empty and refuses a file. Removing the same
    // folder twice fails the second time.
    EXPECT_FALSE(RemoveDirectory(dir + "/sub")) << "not empty";
    EXPECT_FALSE(RemoveDirectory(dir + "/a.txt")) << "a file is no folder";
    EXPECT_TRUE(RemoveDirectory(made));
    EXPECT_FALSE(std::filesystem::exists(PathOf(made)));
    EXPECT_FALSE(RemoveDirectory(made));

    // DeleteFile refuses a folder; a second delete of the same file fails, and so does an empty
    // path.
    EXPECT_FALSE(DeleteFile(dir + "/new")) << "a folder is no file";
    EXPECT_TRUE(DeleteFile(dir + "/" + kJapanese));
    EXPECT_FALSE(std::filesystem::exists(PathOf(dir + "/" + kJapanese)));
    EXPECT_FALSE(DeleteFile(dir + "/" + kJapanese));
    EXPECT_FALSE(DeleteFile(""));
}

// The short path names the same file; the buffer rules are the system's.
TEST_F(PortableFolder, AShortPathNamesTheSameFileAndTheBufferRulesHold) {
    for (const std::string& name : {std::string("a.txt"), kGerman}) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        std::string buffer;
        // With room for 300, the short name is written and its length returned. Asking again with
        // exactly that length leaves no room for a terminator, so the call returns length + 1, the
        // size needed, and leaves the buffer as it was: a 20-character name gives 21.
        const uint32_t length = GetShortPathName(path, buffer, 300);
        ASSERT_GT(length, 0u);
        EXPECT_EQ(buffer.size(), length);
        EXPECT_TRUE(std::filesystem::equivalent(PathOf(buffer), PathOf(path)));
        std::string untouched = "untouched";
        EXPECT_EQ(GetShortPathName(path, untouched, length), length + 1) << "the size needed";
        EXPECT_EQ(untouched, "untouched");
    }
    std::string buffer;
    // A missing file gives 0 and no name.
    EXPECT_EQ(GetShortPathName(dir + "/missing", buffer, 300), 0u);
}

TEST(FileSystem, TheTempFolderExistsAndEndsWithASeparator) {
    std::string buffer;
    // GetTempPath keeps the same buffer rule: the result must name an existing folder ending in
    // either separator, and a size equal to its length gets back length + 1 with the buffer left
    // alone.
    const uint32_t length = GetTempPath(300, buffer);
    ASSERT_GT(length, 1u);
    EXPECT_EQ(buffer.size(), length);
    EXPECT_TRUE(buffer.back() == '/' || buffer.back() == '\\') << buffer;
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(buffer)));
    std::string untouched = "untouched";
    EXPECT_EQ(GetTempPath(length, untouched), length + 1) << "the size needed";
    EXPECT_EQ(untouched, "untouched");
}
