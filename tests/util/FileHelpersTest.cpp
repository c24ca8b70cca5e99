/*
 * Checks the portable file helpers inside a temporary folder that the fixture makes for each test.
 * The cases cover existence tests that accept either separator and wildcard patterns, folder
 * creation up to the last separator, and the listing of visible subfolders. They also cover
 * recursive deletion, including where it stops. Every path is built from root, so nothing outside
 * the test's own folder is touched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ErrorOf.h"
#include "FileHelpersFixture.h"
#include "TempFolder.h"
#include "util/FileHelpers.h"

namespace fs = std::filesystem;
using namespace modUtilities;
using testing_support::ErrorOf;

// Dot-prefixed names count as neither files nor folders. A pattern that matches files is a file
// but never a folder. A trailing separator still names the folder, and "/A/" also counts as the
// folder's files.
TEST_F(FileHelpers, FileExistsAndFolderExistsTellFilesFromFolders) {
    m_Root.File("A/f.txt");
    m_Root.File("A/.hidden");
    m_Root.Folder("A/B");
    const struct {
        std::string path;
        bool file;
        bool folder;
    } cases[] = {
        {root + "/A/f.txt", true, false},
        {root + "\\A\\f.txt", true, false},
        {root + "/A/*.txt", true, false},
        {root + "/A/?.txt", true, false},
        {root + "/A/*.doc", false, false},
        {root + "/A/.hidden", false, false},
        {root + "/A/B", false, true},
        {root + "/A/B/", false, true},
        {root + "\\A\\B", false, true},
        {root + "/A/*", true, false},  // a pattern is no folder
        {root + "/A/missing", false, false},
        {root + "/missing/f.txt", false, false},
        {root + "/A/", true, true},  // the folder's files, and the folder
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(FolderExists(c.path), c.folder) << c.path;
    }
    // The filesystem root is a folder even though its path is only a separator.
    EXPECT_TRUE(FolderExists("/"));
}

TEST_F(FileHelpers, CreateFoldersMakesTheFoldersBeforeEachSeparator) {
    // Only the parts before the last separator are made. That covers "A" here, the whole "C/D"
    // when the path ends in a backslash, and "E" but not file.txt below.
    CreateFolders(root + "/A/B");
    EXPECT_TRUE(fs::is_directory(root + "/A"));
    EXPECT_FALSE(fs::exists(root + "/A/B")) << "the last part is not created";
    CreateFolders(root + "\\C\\D\\");
    EXPECT_TRUE(fs::is_directory(root + "/C/D"));
    CreateFolders(root + "/C/D/E/file.txt");
    EXPECT_TRUE(fs::is_directory(root + "/C/D/E"));
    EXPECT_FALSE(fs::exists(root + "/C/D/E/file.txt"));

    // A path that starts with a backslash has an empty first part and raises error 76. A regular
    // file in the way raises 75.
    EXPECT_EQ(ErrorOf([] { CreateFolders("\\A\\B\\"); }), 76) << "the first part is empty";
    m_Root.File("F");
    EXPECT_EQ(ErrorOf([&] { CreateFolders(root + "/F/G/"); }), 75) << "a file is in the way";
}

TEST_F(FileHelpers, ListSubfoldersNamesVisibleFoldersOnly) {
    m_Root.Folder("A/one");
    m_Root.Folder("A/two");
    m_Root.Folder("A/.hidden");
    m_Root.File("A/file.txt");
    // When folders are found, the vector's old contents are replaced, not appended to. Hidden
    // folders and plain files are left out.
    std::vector<std::string> names = {"old", "older", "oldest", "and more"};
    EXPECT_EQ(ListSubfolders(root + "/A", names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));

    names = {"kept"};
    EXPECT_EQ(ListSubfolders(root + "/A/one", names), 0);
    // When nothing is found, and also for a missing folder, the call returns 0 and the vector
    // keeps "kept".
    EXPECT_EQ(ListSubfolders(root + "/missing", names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST_F(FileHelpers, DeleteFolderTreeDeletesReadOnlyAndHiddenFilesAtEveryLevel) {
    // A missing folder counts as deleted.
    EXPECT_TRUE(DeleteFolderTree(root + "/missing"));
    m_Root.File("T/a.txt");
    MakeReadOnly(m_Root.File("T/ro.txt"));
    m_Root.File("T/.hidden");
    m_Root.File("T/B/b.txt");
    MakeReadOnly(m_Root.File("T/B/C/ro.txt"));
    m_Root.File("T/B/C/.hidden");
    m_Root.Folder("T/B/empty");
    // Read-only and hidden files are removed at every depth, and the backslash-separated path is
    // accepted.
    EXPECT_TRUE(DeleteFolderTree(root + "\\T"));
    EXPECT_FALSE(fs::exists(root + "/T"));
}

TEST_F(FileHelpers, DeleteFolderTreeStopsAtAHiddenSubfolder) {
    m_Root.File("T/a.txt");
    m_Root.File("T/.git/config");
    m_Root.File("T/B/b.txt");
    // A hidden subfolder is kept and makes the call return false. What was removed before it, here
    // a.txt and B, is not restored.
    EXPECT_FALSE(DeleteFolderTree(root + "/T"));
    EXPECT_TRUE(fs::exists(root + "/T/.git/config"));
    EXPECT_FALSE(fs::exists(root + "/T/B")) << "what was deleted stays deleted";
    EXPECT_FALSE(fs::exists(root + "/T/a.txt"));
}
