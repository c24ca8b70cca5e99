#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EnvironmentScope.h"
#include "ErrorOf.h"
#include "FileHelpersFixture.h"
#include "platform/system/FileSystem.h"
#include "util/FileHelpers.h"

// The file helpers on Windows: the system's short names, and the temporary folder of $TMP.
namespace fs = std::filesystem;
using namespace modUtilities;
using testing_support::ErrorOf;
using testing_support::PathOf;

TEST_F(FileHelpers, GetShortPathNamesTheSameFileAndRaises53WhenItIsMissing) {
    const std::string file = m_Root.File("f.txt");
    // Longer than the first buffer of 300 characters: asked for again, never cut.
    const std::string deep = m_Root.File(std::string(120, 'a') + "/" + std::string(120, 'b') + "/" +
                                         std::string(120, 'c'));
    for (const std::string& path : {file, deep}) {
        const std::string shortPath = GetShortPath(path);
        EXPECT_TRUE(fs::equivalent(PathOf(shortPath), PathOf(path))) << shortPath;
        EXPECT_LE(shortPath.size(), path.size()) << shortPath;
    }
    EXPECT_EQ(ErrorOf([&] { GetShortPath(root + "/missing"); }), 53);
}

TEST_F(FileHelpers, FolderOrTempFallsBackToTheTemporaryFolderWithoutItsSeparator) {
    testing_support::EnvironmentScope environment;
    const std::string folder = m_Root.Folder("A");
    EXPECT_EQ(FolderOrTemp(folder), folder);

    // The system's temporary folder comes from TMP first, with a separator at its end.
    const std::string temp = platform::NativePath(m_Root.Folder("T"));
    environment.Set("TMP", temp);
    EXPECT_EQ(FolderOrTemp(root + "/missing"), temp);
    environment.Set("TMP", temp + "\\");
    EXPECT_EQ(FolderOrTemp(root + "/missing"), temp);
    // Longer than 255 bytes, within the system's limit for it (MAX_PATH, 260, with the
    // separator that the system adds and the terminating NUL).
    const size_t nameLength = 258 - platform::NativePath(root).size() - 1;
    const std::string longTemp = platform::NativePath(m_Root.Folder(std::string(nameLength, 't')));
    ASSERT_EQ(longTemp.size(), 258u);
    environment.Set("TMP", longTemp);
    EXPECT_EQ(FolderOrTemp(root + "/missing"), longTemp) << "longer than 255: not cut";
}
