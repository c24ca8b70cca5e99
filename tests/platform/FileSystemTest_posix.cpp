// Listings, attributes and folders with Linux's meanings: symbolic links, names that begin with
// "." as hidden entries, permission bits as the read-only attribute, $TMPDIR and no short
// names. FileSystemTest.cpp holds what every system does alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"
#include "platform/system/FileSystem.h"

namespace fs = std::filesystem;
using namespace platform;
using Names = std::vector<std::string>;

namespace {

// A folder with an entry of every kind.
class FileSystemTest : public ::testing::Test {
  protected:
    // Adds to the portable set a dot-named file and folder, a file with no write permission for
    // anyone, a link to a folder, a link to a file, and a link to a path that never exists.
    void SetUp() override {
        dir = m_Root.Folder("dir");
        m_Root.File("dir/a.txt");
        m_Root.File("dir/b.dat");
        m_Root.File("dir/\xC3\xA9.bin");
        m_Root.File("dir/.hidden");
        m_Root.File("dir/sub/inner.txt");
        m_Root.Folder("dir/.hiddendir");
        // Removes the write bit for owner, group and others, leaving the read bits as the file was
        // made.
        fs::permissions(m_Root.File("dir/ro.txt"),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        fs::create_directory_symlink(dir + "/sub", dir + "/linkdir");
        fs::create_symlink(dir + "/a.txt", dir + "/linkfile");
        // dir/gone is never created, so "broken" is a dangling link.
        fs::create_symlink(dir + "/gone", dir + "/broken");
    }

    testing_support::TempFolder m_Root;
    std::string dir;
};

}  // namespace

TEST_F(FileSystemTest, ListingsFollowThePatternAndTheAttributeMask) {
    // With mask 0 the listing keeps the file links, even the broken one, and the read-only file.
    // It leaves out folders, the folder link and dot-named entries. "ro.txt" sorts before the
    // two-byte "\xC3\xA9.bin".
    const Names ordinary = {"a.txt", "b.dat", "broken", "linkfile", "ro.txt", "\xC3\xA9.bin"};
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
         {".", "..", "a.txt", "b.dat", "broken", "linkdir", "linkfile", "ro.txt", "sub",
          "\xC3\xA9.bin"}},
        {dir + "/*",
         kFileAttributeHidden,
         {".hidden", "a.txt", "b.dat", "broken", "linkfile", "ro.txt", "\xC3\xA9.bin"}},
        {dir + "/*",
         kFileAttributeHidden | kFileAttributeDirectory,
         {".", "..", ".hidden", ".hiddendir", "a.txt", "b.dat", "broken", "linkdir", "linkfile",
          "ro.txt", "sub", "\xC3\xA9.bin"}},
        {dir + "/*.txt", 0, {"a.txt", "ro.txt"}},
        {dir + "/?.*", 0, {"a.txt", "b.dat", "\xC3\xA9.bin"}},  // ? is one character
        {dir + "/*xt", 0, {"a.txt", "ro.txt"}},
        {dir + "/a.txt", 0, {"a.txt"}},
        {dir + "/sub", 0, {}},
        {dir + "/sub", kFileAttributeDirectory, {"sub"}},
        {dir + "/.hidden", 0, {}},
        {dir + "/missing.txt", 0, {}},
        {dir + "/nowhere/*", 0, {}},
        {dir + "/a.txt/*", 0, {}},
    };
    // Each listing must succeed and equal the expected names in byte order.
    for (const auto& c : cases) {
        const auto names = ListEntries(c.pattern, c.mask);
        ASSERT_TRUE(names) << c.pattern;
        EXPECT_EQ(*names, c.names) << c.pattern << " mask " << c.mask;
    }
    // The same two outright failures as on every system: an empty pattern and an embedded NUL.
    EXPECT_FALSE(ListEntries(""));
    EXPECT_FALSE(ListEntries(dir + std::string("/a\0b", 4)));
}

TEST_F(FileSystemTest, AttributesTellFoldersLinksHiddenAndReadOnlyEntries) {
    // Attributes are compared whole. A plain file is kFileAttributeNormal, not 0. A link reports
    // kFileAttributeReparsePoint plus the directory bit when its target is a folder. A broken link
    // still has attributes, so a link is described without needing its target to exist.
    const struct {
        std::string name;
        std::optional<uint32_t> attributes;
    } cases[] = {
        {"a.txt", kFileAttributeNormal},
        {"ro.txt", kFileAttributeReadonly},
        {".hidden", kFileAttributeHidden},
        {".hiddendir", kFileAttributeHidden | kFileAttributeDirectory},
        {"sub", kFileAttributeDirectory},
        {"sub/", kFileAttributeDirectory},
        {"sub\\inner.txt", kFileAttributeNormal},
        {"linkdir", kFileAttributeDirectory | kFileAttributeReparsePoint},
        {"linkfile", kFileAttributeReparsePoint},
        {"broken", kFileAttributeReparsePoint},
        {"missing", std::nullopt},
        {"*.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileAttributes(dir + "/" + c.name), c.attributes) << c.name;
    }
    // The fixture folder itself is neither dot-named nor read-only: exactly the directory bit.
    EXPECT_EQ(GetFileAttributes(dir), kFileAttributeDirectory);
    EXPECT_EQ(GetFileAttributes(""), std::nullopt);
}

TEST_F(FileSystemTest, SettingAttributesChangesTheOwnersWritePermissionOnly) {
    // Setting 0 on "ro.txt", which had every write bit removed, makes it Normal again. Setting
    // read-only on "a.txt" makes it read-only.
    EXPECT_TRUE(SetFileAttributes(dir + "/ro.txt", 0));
    EXPECT_EQ(GetFileAttributes(dir + "/ro.txt"), kFileAttributeNormal);
    EXPECT_TRUE(SetFileAttributes(dir + "/a.txt", kFileAttributeReadonly));
    EXPECT_EQ(GetFileAttributes(dir + "/a.txt"), kFileAttributeReadonly);
    // A link has no permissions of its own: its target is left as it is.
    EXPECT_TRUE(SetFileAttributes(dir + "/linkfile", 0));
    // "a.txt" stays read-only after the link to it was given 0, so the call did not follow the
    // link.
    EXPECT_EQ(GetFileAttributes(dir + "/a.txt"), kFileAttributeReadonly);
    EXPECT_FALSE(SetFileAttributes(dir + "/missing", 0));
}

TEST_F(FileSystemTest, FoldersAreMadeAndRemovedAndLinksNeverFollowed) {
    // The backslash is taken as a separator here too, so "new" is made inside dir.
    EXPECT_EQ(CreateDirectory(dir + "\\new"), FolderError::None);
    EXPECT_EQ(GetFileAttributes(dir + "/new"), kFileAttributeDirectory);
    EXPECT_EQ(CreateDirectory(dir + "/no/such"), FolderError::PathNotFound);
    // A file where a parent folder should be counts as a missing path; an existing folder gives
    // AccessDenied.
    EXPECT_EQ(CreateDirectory(dir + "/a.txt/x"), FolderError::PathNotFound);
    EXPECT_EQ(CreateDirectory(dir + "/new"), FolderError::AccessDenied);
    EXPECT_EQ(CreateDirectory(""), FolderError::PathNotFound);

    EXPECT_FALSE(RemoveDirectory(dir + "/sub")) << "not empty";
    EXPECT_FALSE(RemoveDirectory(dir + "/linkfile")) << "a link to a file is no folder";
    // RemoveDirectory accepts a link to a folder and removes only the link.
    EXPECT_TRUE(RemoveDirectory(dir + "/linkdir"));
    EXPECT_FALSE(GetFileAttributes(dir + "/linkdir"));
    EXPECT_TRUE(GetFileAttributes(dir + "/sub/inner.txt")) << "the link's target stays";
    EXPECT_TRUE(RemoveDirectory(dir + "/new"));

    EXPECT_FALSE(DeleteFile(dir + "/sub"));
    EXPECT_TRUE(DeleteFile(dir + "/linkfile"));
    EXPECT_TRUE(GetFileAttributes(dir + "/a.txt")) << "the link's target stays";
    // A file without write permission is still deleted here, unlike the read-only attribute on
    // Windows; deleting it again fails.
    EXPECT_TRUE(DeleteFile(dir + "/ro.txt"));
    EXPECT_FALSE(DeleteFile(dir + "/ro.txt"));
}

TEST_F(FileSystemTest, ShortPathsAreThePathsThemselvesAndTheTempFolderEndsWithASeparator) {
    std::string buffer;
    const std::string path = dir + "/a.txt";
    // On this system the short name is the path unchanged, so its length is the path's size.
    const auto length = static_cast<uint32_t>(path.size());
    EXPECT_EQ(GetShortPathName(path, buffer, 300), length);
    EXPECT_EQ(buffer, path);
    buffer = "untouched";
    // A size equal to the length leaves no room for the terminator: length + 1 comes back and the
    // buffer is untouched.
    EXPECT_EQ(GetShortPathName(path, buffer, length), length + 1) << "the size needed";
    EXPECT_EQ(buffer, "untouched");
    EXPECT_EQ(GetShortPathName(dir + "/missing", buffer, 300), 0u);

    // The caller's TMPDIR is saved so it can be put back at the end; when it was unset, it stays
    // unset.
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    setenv("TMPDIR", dir.c_str(), 1);
    // With TMPDIR set to dir the answer is dir plus "/", dir.size() + 1 characters. With room for
    // only 4, it returns dir.size() + 2, that length plus a terminator.
    EXPECT_EQ(GetTempPath(255, buffer), dir.size() + 1);
    EXPECT_EQ(buffer, dir + "/");
    EXPECT_EQ(GetTempPath(4, buffer), dir.size() + 2) << "the size needed";
    unsetenv("TMPDIR");
    // Without TMPDIR the answer falls back to "/tmp/", 5 characters.
    EXPECT_EQ(GetTempPath(255, buffer), 5u);
    EXPECT_EQ(buffer, "/tmp/");
    if (saved) setenv("TMPDIR", previous.c_str(), 1);
}
