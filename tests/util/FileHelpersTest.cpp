#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ErrorOf.h"
#include "TempFolder.h"
#include "util/FileHelpers.h"

namespace fs = std::filesystem;
using namespace modUtilities;
using testing_support::ErrorOf;

namespace {

class FileHelpers : public ::testing::Test {
  protected:
    static void MakeReadOnly(const std::string& path) {
        fs::permissions(path,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    testing_support::TempFolder m_Root;
    std::string root = m_Root.Path();
};

}  // namespace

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
    EXPECT_TRUE(FolderExists("/"));
}

TEST_F(FileHelpers, CreateFoldersMakesTheFoldersBeforeEachSeparator) {
    CreateFolders(root + "/A/B");
    EXPECT_TRUE(fs::is_directory(root + "/A"));
    EXPECT_FALSE(fs::exists(root + "/A/B")) << "the last part is not created";
    CreateFolders(root + "\\C\\D\\");
    EXPECT_TRUE(fs::is_directory(root + "/C/D"));
    CreateFolders(root + "/C/D/E/file.txt");
    EXPECT_TRUE(fs::is_directory(root + "/C/D/E"));
    EXPECT_FALSE(fs::exists(root + "/C/D/E/file.txt"));

    EXPECT_EQ(ErrorOf([] { CreateFolders("\\A\\B\\"); }), 76) << "the first part is empty";
    m_Root.File("F");
    EXPECT_EQ(ErrorOf([&] { CreateFolders(root + "/F/G/"); }), 75) << "a file is in the way";
}

TEST_F(FileHelpers, GetShortPathIsThePathAndRaises53WhenItIsMissing) {
    const std::string file = m_Root.File("f.txt");
    EXPECT_EQ(GetShortPath(file), file);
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

    setenv("TMPDIR", (root + "/T//").c_str(), 1);
    EXPECT_EQ(FolderOrTemp(root + "/missing"), root + "/T");
    const std::string longTemp = root + "/" + std::string(300, 't');
    setenv("TMPDIR", longTemp.c_str(), 1);
    EXPECT_EQ(FolderOrTemp(root + "/missing"), longTemp) << "longer than 255: not cut";
    unsetenv("TMPDIR");
    EXPECT_EQ(FolderOrTemp(""), "/tmp");
    if (saved) setenv("TMPDIR", previous.c_str(), 1);
}

TEST_F(FileHelpers, ListSubfoldersNamesVisibleFoldersOnly) {
    m_Root.Folder("A/one");
    m_Root.Folder("A/two");
    m_Root.Folder("A/.hidden");
    m_Root.File("A/file.txt");
    fs::create_directory_symlink(root + "/A/one", root + "/A/link");
    std::vector<std::string> names = {"old", "older", "oldest", "and more"};
    EXPECT_EQ(ListSubfolders(root + "/A", names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"link", "one", "two"}));

    names = {"kept"};
    EXPECT_EQ(ListSubfolders(root + "/A/one", names), 0);
    EXPECT_EQ(ListSubfolders(root + "/missing", names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST_F(FileHelpers, DeleteFolderTreeDeletesReadOnlyAndHiddenFilesAtEveryLevel) {
    EXPECT_TRUE(DeleteFolderTree(root + "/missing"));
    m_Root.File("T/a.txt");
    MakeReadOnly(m_Root.File("T/ro.txt"));
    m_Root.File("T/.hidden");
    m_Root.File("T/B/b.txt");
    MakeReadOnly(m_Root.File("T/B/C/ro.txt"));
    m_Root.File("T/B/C/.hidden");
    m_Root.Folder("T/B/empty");
    fs::create_symlink(root + "/T/gone", root + "/T/broken");
    EXPECT_TRUE(DeleteFolderTree(root + "\\T"));
    EXPECT_FALSE(fs::exists(root + "/T"));
}

TEST_F(FileHelpers, DeleteFolderTreeStopsAtAHiddenSubfolder) {
    m_Root.File("T/a.txt");
    m_Root.File("T/.git/config");
    m_Root.File("T/B/b.txt");
    EXPECT_FALSE(DeleteFolderTree(root + "/T"));
    EXPECT_TRUE(fs::exists(root + "/T/.git/config"));
    EXPECT_FALSE(fs::exists(root + "/T/B")) << "what was deleted stays deleted";
    EXPECT_FALSE(fs::exists(root + "/T/a.txt"));
}

TEST_F(FileHelpers, DeleteFolderTreeRemovesLinksButNeverWhatTheyPointTo) {
    const std::string keep = m_Root.File("outside/keep.txt");
    m_Root.File("T/a.txt");
    fs::create_directory_symlink(root + "/outside", root + "/T/link");
    fs::create_symlink(keep, root + "/T/filelink");
    fs::create_directory_symlink(root + "/outside", root + "/toplink");
    EXPECT_TRUE(DeleteFolderTree(root + "/T"));
    EXPECT_FALSE(fs::exists(root + "/T"));
    EXPECT_TRUE(DeleteFolderTree(root + "/toplink"));
    EXPECT_FALSE(fs::is_symlink(root + "/toplink"));
    EXPECT_TRUE(fs::exists(keep));

    // A name holding a backslash would name another path: the deletion stops there.
    m_Root.File("T/x");
    m_Root.File("T/..\\outside\\keep.txt");
    EXPECT_FALSE(DeleteFolderTree(root + "/T"));
    EXPECT_TRUE(fs::exists(keep));
}
