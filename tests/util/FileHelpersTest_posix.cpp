/*
 * Covers the file helpers where POSIX paths apply. GetShortPath hands the path back unchanged, and
 * FolderOrTemp falls back to $TMPDIR, or to /tmp without it. Symbolic links count as folders when
 * listing. When deleting, links are removed but their targets are never touched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "FileHelpersFixture.h"
#include "util/FileHelpers.h"

// The file helpers on POSIX systems: no short names, $TMPDIR, and symbolic links (which the
// C++ library of the Windows build cannot make).
namespace fs = std::filesystem;
using namespace modUtilities;
using testing_support::ErrorOf;

TEST_F(FileHelpers, GetShortPathIsThePathAndRaises53WhenItIsMissing) {
    const std::string file = m_Root.File("f.txt");
    EXPECT_EQ(GetShortPath(file), file);
    // A missing path raises error 53 instead of returning a string.
    EXPECT_EQ(ErrorOf([&] { GetShortPath(root + "/missing"); }), 53);
    // Longer than the first buffer of 300 characters: asked for again, never cut.
    const std::string deep = m_Root.File(std::string(120, 'a') + "/" + std::string(120, 'b') + "/" +
                                         std::string(120, 'c'));
    EXPECT_EQ(GetShortPath(deep), deep);
}

TEST_F(FileHelpers, FolderOrTempFallsBackToTheTemporaryFolderWithoutItsSeparator) {
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    const std::string folder = m_Root.Folder("A");
    EXPECT_EQ(FolderOrTemp(folder), folder);

    // Trailing separators are trimmed even when doubled, so "/T//" comes back as "/T".
    setenv("TMPDIR", (root + "/T//").c_str(), 1);
    EXPECT_EQ(FolderOrTemp(root + "/missing"), root + "/T");
    const std::string longTemp = root + "/" + std::string(300, 't');
    setenv("TMPDIR", longTemp.c_str(), 1);
    EXPECT_EQ(FolderOrTemp(root + "/missing"), longTemp) << "longer than 255: not cut";
    unsetenv("TMPDIR");
    // With TMPDIR unset the fallback is /tmp, and an empty folder name is treated as missing.
    EXPECT_EQ(FolderOrTemp(""), "/tmp");
    // The runner's TMPDIR is put back only if it was set before the test.
    if (saved) setenv("TMPDIR", previous.c_str(), 1);
}

TEST_F(FileHelpers, ListSubfoldersCountsALinkToAFolder) {
    m_Root.Folder("A/one");
    m_Root.File("A/file.txt");
    fs::create_directory_symlink(root + "/A/one", root + "/A/link");
    std::vector<std::string> names;
    // The link to a folder counts as a subfolder beside "one", while the file does not, giving 2.
    EXPECT_EQ(ListSubfolders(root + "/A", names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"link", "one"}));
}

TEST_F(FileHelpers, DeleteFolderTreeDeletesABrokenLink) {
    m_Root.File("T/a.txt");
    fs::create_symlink(root + "/T/gone", root + "/T/broken");
    EXPECT_TRUE(DeleteFolderTree(root + "\\T"));
    EXPECT_FALSE(fs::exists(root + "/T"));
    // A link whose target does not exist is removed along with its folder.
    EXPECT_FALSE(fs::is_symlink(root + "/T/broken"));
}

TEST_F(FileHelpers, DeleteFolderTreeRemovesLinksButNeverWhatTheyPointTo) {
    const std::string keep = m_Root.File("outside/keep.txt");
    m_Root.File("T/a.txt");
    fs::create_directory_symlink(root + "/outside", root + "/T/link");
    fs::create_symlink(keep, root + "/T/filelink");
    fs::create_directory_symlink(root + "/outside", root + "/toplink");
    EXPECT_TRUE(DeleteFolderTree(root + "/T"));
    EXPECT_FALSE(fs::exists(root + "/T"));
    // A link given as the tree itself is removed as a link, and the folder it points to stays.
    EXPECT_TRUE(DeleteFolderTree(root + "/toplink"));
    EXPECT_FALSE(fs::is_symlink(root + "/toplink"));
    EXPECT_TRUE(fs::exists(keep));

    // A name holding a backslash would name another path: the deletion stops there.
    m_Root.File("T/x");
    m_Root.File("T/..\\outside\\keep.txt");
    // The false result and the surviving keep.txt show the name was not followed outside T.
    EXPECT_FALSE(DeleteFolderTree(root + "/T"));
    EXPECT_TRUE(fs::exists(keep));
}
