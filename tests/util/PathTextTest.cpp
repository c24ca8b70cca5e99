/*
 * Table-driven checks of the path text helpers: joining a folder and a name, finding the parent
 * folder, adding a trailing backslash, taking the folder of a file path and cutting a string at
 * its first NUL. The rows mix drive-letter, UNC and slash-separated paths. A slash is honoured
 * where it already appears, but the helpers always add a backslash, as the slash rows show.
 */
#include <gtest/gtest.h>

#include "util/PathText.h"

using namespace modUtilities;

TEST(PathText, CombinePathJoinsClimbsAndKeepsDrives) {
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"C:\\A\\B", "..\\..\\x.chm", "C:\\x.chm"},
        {" C:\\A ", ".\\x", "C:\\A\\x"},
        {"C:\\A", "D:\\x", "D:\\x"},
        {"", "x", "\\x"},
        {"C:\\A\\", "x", "C:\\A\\x"},
        {"C:\\A", "\\x", "C:\\A\\\\x"},  // a leading backslash has no meaning of its own
        {"C:\\A", "..x", "C:\\A\\x"},    // a lone dot is dropped
        {"C:\\A", " x.chm ", "C:\\A\\x.chm"},
        {"/opt/pelmara/Bin", "DEUOV.chm", "/opt/pelmara/Bin\\DEUOV.chm"},
        {"/opt/pelmara/Bin", "../Help/x.chm", "/opt/pelmara/Help/x.chm"},
        {"/opt/pelmara/", "./x", "/opt/pelmara/x"},
        {"C:\\A", "\xC3\xA9:x", "\xC3\xA9:x"},  // the second character, not the second byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CombinePath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
    }
}

TEST(PathText, ParentFolderScansBackForTheSeparatorBeforeTheLastName) {
    const struct {
        const char* path;
        const char* parent;
    } cases[] = {
        {"C:\\A\\B\\", "C:\\A\\"},
        {"C:\\A\\B", "C:\\A\\"},
        {"C:\\A", "C:\\"},
        {"C:\\A\\", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:Dir", "C:\\"},
        {"\\\\server\\share\\dir", "\\\\server\\share\\"},
        {"Dir", ""},
        {"", ""},
        {"\\\\", ""},
        {"/opt/pelmara/Bin/", "/opt/pelmara/"},
        {"/opt", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
}

TEST(PathText, AddBackslashFolderOfPathAndTrimAtNull) {
    const struct {
        const char* folder;
        const char* result;
    } backslash[] = {
        {"C:\\A", "C:\\A\\"}, {"C:\\A  ", "C:\\A\\"}, {"C:\\A\\  ", "C:\\A\\  "},
        {"", "\\"},           {"/opt/", "/opt/"},     {"/opt", "/opt\\"},
    };
    for (const auto& c : backslash) {
        std::string folder = c.folder;
        AddBackslash(folder);
        EXPECT_EQ(folder, c.result) << "[" << c.folder << "]";
    }

    const struct {
        const char* path;
        const char* folder;
    } folders[] = {
        {"C:\\A\\f.txt", "C:\\A"},
        {"C:\\A\\", "C:\\A"},
        {"f.txt", ""},
        {"/opt/x/f", "/opt/x"},
    };
    // The folder comes back without its trailing separator, unlike ParentFolder's result.
    for (const auto& c : folders) EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;

    using namespace std::string_literals;
    // The s literals keep the embedded NULs; a plain char pointer would already stop at the first
    // one.
    EXPECT_EQ(TrimAtNull("abc\0def\0"s), "abc");
    EXPECT_EQ(TrimAtNull("abc"), "abc");
    EXPECT_EQ(TrimAtNull("\0x"s), "");
}
