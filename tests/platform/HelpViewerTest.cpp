#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "HelpViewerFixture.h"
#include "platform/system/FileSystem.h"
#include "platform/system/HelpViewer.h"

using namespace platform;
using Arguments = std::vector<std::string>;

// The viewer named by $JANTREL_HELP_VIEWER, the same on both systems: the file reaches it as
// NativePath gives it.
TEST_F(HelpViewerTest, TheViewerGetsTheCommandWordTheFileAndTheData) {
    const struct {
        bool html;
        uint32_t command;
        int32_t data;
        std::string word;
    } cases[] = {
        {true, HH_HELP_CONTEXT, 30021, "context"}, {true, HH_DISPLAY_TOC, 0, "contents"},
        {true, HH_DISPLAY_INDEX, 0, "index"},      {true, HH_DISPLAY_SEARCH, 0, "search"},
        {false, HELP_CONTEXT, -5, "context"},      {false, HELP_CONTENTS, 0, "contents"},
        {false, HELP_FINDER, 0, "index"},          {false, HELP_PARTIALKEY, 0, "search"},
        {false, HELP_HELPONHELP, 0, "helponhelp"},
    };
    std::map<int32_t, Arguments> expected;
    for (const auto& c : cases) {
        const int32_t pid =
            c.html ? HtmlHelp(7, m_File, c.command, c.data) : WinHelp(7, m_File, c.command, c.data);
        ASSERT_GT(pid, 0) << c.word;
        expected[pid] = {c.word, NativePath(m_File), std::to_string(c.data)};
    }
    EXPECT_EQ(m_Viewer.WaitForCalls(expected.size()), expected);
    EXPECT_FALSE(std::filesystem::exists(testing_support::PathOf(m_Folder / "help files/x")))
        << "no shell ran";
}

TEST_F(HelpViewerTest, ClosingNeedsNoFileAndBackslashesBecomeSeparators) {
    const int32_t close = HtmlHelp(0, "", HH_CLOSE_ALL, 0);
    const std::string windowsStyle = m_Folder.Path() + "\\help files\\DEU OV;$(touch x)'.chm";
    const int32_t context = HtmlHelp(0, windowsStyle, HH_HELP_CONTEXT, 1);
    ASSERT_GT(close, 0);
    ASSERT_GT(context, 0);
    const std::map<int32_t, Arguments> expected = {{close, {"close", "", "0"}},
                                                   {context, {"context", NativePath(m_File), "1"}}};
    EXPECT_EQ(m_Viewer.WaitForCalls(2), expected);
}

TEST_F(HelpViewerTest, NothingStartsForAMissingFileOrAnUnknownCommand) {
    EXPECT_EQ(HtmlHelp(0, m_Folder / "missing.chm", HH_HELP_CONTEXT, 1), 0);
    EXPECT_EQ(HtmlHelp(0, m_Folder.Path(), HH_DISPLAY_TOC, 0), 0) << "a folder is no help file";
    EXPECT_EQ(HtmlHelp(0, m_File, 0x7777, 0), 0);
    EXPECT_EQ(WinHelp(0, m_File, HH_CLOSE_ALL, 0), 0);
}

TEST_F(HelpViewerTest, ANameOutsideAsciiOrWithAShellsSignsReachesTheViewerWhole) {
    // UTF-8 here, UTF-16 at the system's calls on Windows: nothing is lost to a code page, and
    // neither a shell nor the command interpreter expands anything.
    const std::string file = m_Folder.File("Hilfe äöü 日本/%PATH% ^&!x! 😀.chm");
    const int32_t pid = HtmlHelp(0, file, HH_HELP_CONTEXT, 7);
    ASSERT_GT(pid, 0);
    const std::map<int32_t, Arguments> expected = {{pid, {"context", NativePath(file), "7"}}};
    EXPECT_EQ(m_Viewer.WaitForCalls(1), expected);
}
