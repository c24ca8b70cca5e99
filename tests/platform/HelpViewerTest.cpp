/*
 * HtmlHelp and WinHelp are checked against the fixture's recording viewer: each call returns the
 * number of the viewer process it started, or 0 when it started none, and WaitForCalls returns the
 * arguments recorded under each number. A started viewer gets the command as a word, the file as
 * NativePath gives it and the data as decimal text. The file's name holds quotes, a semicolon and
 * $(...), so its arriving whole shows no shell took it apart.
 */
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
        {true, kHhHelpContext, 30021, "context"},  {true, kHhDisplayToc, 0, "contents"},
        {true, kHhDisplayIndex, 0, "index"},       {true, kHhDisplaySearch, 0, "search"},
        {false, kHelpContext, -5, "context"},      {false, kHelpContents, 0, "contents"},
        {false, kHelpFinder, 0, "index"},          {false, kHelpPartialkey, 0, "search"},
        {false, kHelpHelponhelp, 0, "helponhelp"},
    };
    // Keyed by process number, so the viewers may report in any order.
    std::map<int32_t, Arguments> expected;
    for (const auto& c : cases) {
        const int32_t pid =
            c.html ? HtmlHelp(7, m_File, c.command, c.data) : WinHelp(7, m_File, c.command, c.data);
        ASSERT_GT(pid, 0) << c.word;
        expected[pid] = {c.word, NativePath(m_File), std::to_string(c.data)};
    }
    EXPECT_EQ(m_Viewer.WaitForCalls(expected.size()), expected);
    // A shell expanding $(touch x) in the name would have made this file.
    EXPECT_FALSE(std::filesystem::exists(testing_support::PathOf(m_Folder / "help files/x")))
        << "no shell ran";
}

TEST_F(HelpViewerTest, ClosingNeedsNoFileAndBackslashesBecomeSeparators) {
    const int32_t close = HtmlHelp(0, "", kHhCloseAll, 0);
    // The same file written with backslashes, which must reach the viewer as m_File's native path.
    const std::string windowsStyle = m_Folder.Path() + "\\help files\\DEU OV;$(touch x)'.chm";
    const int32_t context = HtmlHelp(0, windowsStyle, kHhHelpContext, 1);
    ASSERT_GT(close, 0);
    ASSERT_GT(context, 0);
    const std::map<int32_t, Arguments> expected = {{close, {"close", "", "0"}},
                                                   {context, {"context", NativePath(m_File), "1"}}};
    EXPECT_EQ(m_Viewer.WaitForCalls(2), expected);
}

TEST_F(HelpViewerTest, NothingStartsForAMissingFileOrAnUnknownCommand) {
    EXPECT_EQ(HtmlHelp(0, m_Folder / "missing.chm", kHhHelpContext, 1), 0);
    EXPECT_EQ(HtmlHelp(0, m_Folder.Path(), kHhDisplayToc, 0), 0) << "a folder is no help file";
    // A command number HtmlHelp does not know starts nothing, nor does WinHelp given HtmlHelp's
    // close-all command.
    EXPECT_EQ(HtmlHelp(0, m_File, 0x7777, 0), 0);
    EXPECT_EQ(WinHelp(0, m_File, kHhCloseAll, 0), 0);
}

TEST_F(HelpViewerTest, ANameOutsideAsciiOrWithAShellsSignsReachesTheViewerWhole) {
    // UTF-8 here, UTF-16 at the system's calls on Windows: nothing is lost to a code page, and
    // neither a shell nor the command interpreter expands anything.
    const std::string file = m_Folder.File("Hilfe äöü 日本/%PATH% ^&!x! 😀.chm");
    const int32_t pid = HtmlHelp(0, file, kHhHelpContext, 7);
    ASSERT_GT(pid, 0);
    const std::map<int32_t, Arguments> expected = {{pid, {"context", NativePath(file), "7"}}};
    EXPECT_EQ(m_Viewer.WaitForCalls(1), expected);
}
