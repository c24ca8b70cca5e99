// Listings, attributes and folders with Windows's meanings: hidden and system entries are the
// ones with those attributes, the attributes are the file system's own, a read-only file is not
// deleted, the temporary folder follows %TMP%. FileSystemTest.cpp holds what every system does
// alike.
//
// The system's header is not included: its macros would take the names of the calls under test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TempFolder.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Utf16.h"

using Names = std::vector<std::string>;

namespace {

class WindowsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = m_Root.Folder("dir");
        m_Root.File("dir/plain.txt");
        SetAttributes(m_Root.File("dir/hidden.txt"), platform::kFileAttributeHidden);
        SetAttributes(m_Root.File("dir/system.txt"), platform::kFileAttributeSystem);
        SetAttributes(m_Root.Folder("dir/hiddendir"), platform::kFileAttributeHidden);
    }
    void TearDown() override {
        // The folder is removed when the test ends: nothing read-only may stay in it.
        for (const char* name : {"plain.txt", "hidden.txt", "system.txt"}) {
            platform::SetFileAttributes(dir + "/" + name, 0);
        }
    }
    static void SetAttributes(const std::string& path, uint32_t attributes) {
        ASSERT_TRUE(platform::SetFileAttributes(path, attributes)) << path;
    }

    testing_support::TempFolder m_Root;
    std::string dir;
};

}  // namespace

// The attributes make an entry hidden. (Under Wine a name that begins with "." is hidden too,
// as Wine shows Linux's hidden files; Windows gives such a name no meaning.)
TEST_F(WindowsFolder, HiddenAndSystemEntriesAreListedOnlyWhenTheMaskAsksForThem) {
    const struct {
        uint32_t mask;
        Names names;
    } cases[] = {
        {0, {"plain.txt"}},
        {platform::kFileAttributeHidden, {"hidden.txt", "plain.txt"}},
        {platform::kFileAttributeSystem, {"plain.txt", "system.txt"}},
        {platform::kFileAttributeDirectory, {".", "..", "plain.txt"}},
        {platform::kFileAttributeHidden | platform::kFileAttributeSystem |
             platform::kFileAttributeDirectory,
         {".", "..", "hidden.txt", "hiddendir", "plain.txt", "system.txt"}},
    };
    for (const auto& c : cases) {
        const auto names = platform::ListEntries(dir + "/*", c.mask);
        ASSERT_TRUE(names);
        EXPECT_EQ(*names, c.names) << "mask " << c.mask;
    }
}

// The archive bit is left out of the comparisons: the file system keeps it as it likes (Wine
// sets it on every file).
constexpr uint32_t kArchive = 0x20;

TEST_F(WindowsFolder, AttributesAreTheFileSystemsOwn) {
    EXPECT_EQ(platform::GetFileAttributes(dir + "/hiddendir"),
              platform::kFileAttributeDirectory | platform::kFileAttributeHidden);
    const std::string file = dir + "/plain.txt";
    const uint32_t set = platform::kFileAttributeHidden | platform::kFileAttributeReadonly |
                         platform::kFileAttributeSystem;
    EXPECT_TRUE(platform::SetFileAttributes(file, set));
    EXPECT_EQ(platform::GetFileAttributes(file).value_or(0) & ~kArchive, set);
    EXPECT_TRUE(platform::SetFileAttributes(file, 0));
    const uint32_t cleared = platform::GetFileAttributes(file).value_or(~0u) & ~kArchive;
    EXPECT_TRUE(cleared == 0 || cleared == platform::kFileAttributeNormal) << cleared;
}

// As the system's DeleteFile, a read-only file stays until it is made writable.
TEST_F(WindowsFolder, AReadOnlyFileIsNotDeletedUntilItIsWritable) {
    const std::string file = dir + "/plain.txt";
    ASSERT_TRUE(platform::SetFileAttributes(file, platform::kFileAttributeReadonly));
    EXPECT_FALSE(platform::DeleteFile(file));
    EXPECT_TRUE(platform::GetFileAttributes(file));
    ASSERT_TRUE(platform::SetFileAttributes(file, 0));
    EXPECT_TRUE(platform::DeleteFile(file));
    EXPECT_FALSE(platform::GetFileAttributes(file));
}

TEST(FileSystem, NativePathsUseTheSystemsSeparator) {
    EXPECT_EQ(platform::NativePath("C:/a/b\\c.ini"), "C:\\a\\b\\c.ini");
    EXPECT_EQ(platform::NativePath("\\\\server/share"), "\\\\server\\share");
}

// The temporary folder is the one that %TMP% names, with the system's separator at its end.
TEST(FileSystem, TheTempFolderFollowsTmp) {
    testing_support::TempFolder folder;
    const std::string native = platform::NativePath(folder.Path());
    const wchar_t* const savedTmp = ::_wgetenv(L"TMP");
    const std::wstring saved = savedTmp ? savedTmp : L"";
    // The C library's environment is the process's: the system's call sees the change.
    ASSERT_EQ(::_wputenv_s(L"TMP", platform::WideFromUtf8(native).c_str()), 0);
    std::string buffer;
    const uint32_t length = platform::GetTempPath(300, buffer);
    ::_wputenv_s(L"TMP", saved.c_str());
    EXPECT_EQ(buffer, native + "\\");
    EXPECT_EQ(length, native.size() + 1);
}
