#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "HelpViewerFixture.h"
#include "platform/system/HelpViewer.h"

// Help without a viewer of the user's own on POSIX systems: the desktop's opener (xdg-open)
// shows the file. Windows has the system's HTML Help and WinHelp instead.
using namespace platform;
using Arguments = std::vector<std::string>;

TEST_F(HelpViewerTest, WithoutAViewerTheDesktopOpensTheFileAndNothingElseRuns) {
    m_Viewer.UseDesktopOpener();
    EXPECT_EQ(HtmlHelp(0, "", kHhCloseAll, 0), 0);
    EXPECT_EQ(WinHelp(0, m_File, kHelpHelponhelp, 0), 0);
    const int32_t pid = HtmlHelp(0, m_File, kHhHelpContext, 30021);
    ASSERT_GT(pid, 0);
    // A relative name reaches the opener as an absolute path: never as an option.
    m_Folder.File("-x.chm");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(testing_support::PathOf(m_Folder.Path()));
    const int32_t relative = HtmlHelp(0, "-x.chm", kHhDisplayToc, 0);
    std::filesystem::current_path(previous);
    ASSERT_GT(relative, 0);
    const std::map<int32_t, Arguments> expected = {{pid, {m_File}},
                                                   {relative, {m_Folder / "-x.chm"}}};
    EXPECT_EQ(m_Viewer.WaitForCalls(2), expected);
}
