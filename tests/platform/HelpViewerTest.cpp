#include <gtest/gtest.h>

#include "HelpViewerStub.h"
#include "TempFolder.h"
#include "platform/system/HelpViewer.h"

using namespace platform;
using Arguments = std::vector<std::string>;

namespace {

class HelpViewerTest : public ::testing::Test {
  protected:
    testing_support::HelpViewerStub m_Viewer;
    testing_support::TempFolder m_Folder;
    // A name that a shell would take apart.
    std::string m_File = m_Folder.File("help files/DEU OV;$(touch x)'.chm");
};

}  // namespace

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
        expected[pid] = {c.word, m_File, std::to_string(c.data)};
    }
    EXPECT_EQ(m_Viewer.WaitForCalls(expected.size()), expected);
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "help files/x")) << "no shell ran";
}

TEST_F(HelpViewerTest, ClosingNeedsNoFileAndBackslashesBecomeSeparators) {
    const int32_t close = HtmlHelp(0, "", HH_CLOSE_ALL, 0);
    const std::string windowsStyle = m_Folder.Path() + "\\help files\\DEU OV;$(touch x)'.chm";
    const int32_t context = HtmlHelp(0, windowsStyle, HH_HELP_CONTEXT, 1);
    ASSERT_GT(close, 0);
    ASSERT_GT(context, 0);
    const std::map<int32_t, Arguments> expected = {{close, {"close", "", "0"}},
                                                   {context, {"context", m_File, "1"}}};
    EXPECT_EQ(m_Viewer.WaitForCalls(2), expected);
}

TEST_F(HelpViewerTest, NothingStartsForAMissingFileOrAnUnknownCommand) {
    EXPECT_EQ(HtmlHelp(0, m_Folder / "missing.chm", HH_HELP_CONTEXT, 1), 0);
    EXPECT_EQ(HtmlHelp(0, m_Folder.Path(), HH_DISPLAY_TOC, 0), 0) << "a folder is no help file";
    EXPECT_EQ(HtmlHelp(0, m_File, 0x7777, 0), 0);
    EXPECT_EQ(WinHelp(0, m_File, HH_CLOSE_ALL, 0), 0);
}

TEST_F(HelpViewerTest, WithoutAViewerTheDesktopOpensTheFileAndNothingElseRuns) {
    m_Viewer.UseDesktopOpener();
    EXPECT_EQ(HtmlHelp(0, "", HH_CLOSE_ALL, 0), 0);
    EXPECT_EQ(WinHelp(0, m_File, HELP_HELPONHELP, 0), 0);
    const int32_t pid = HtmlHelp(0, m_File, HH_HELP_CONTEXT, 30021);
    ASSERT_GT(pid, 0);
    // A relative name reaches the opener as an absolute path: never as an option.
    m_Folder.File("-x.chm");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(m_Folder.Path())));
    const int32_t relative = HtmlHelp(0, "-x.chm", HH_DISPLAY_TOC, 0);
    QDir::setCurrent(previous);
    ASSERT_GT(relative, 0);
    const std::map<int32_t, Arguments> expected = {{pid, {m_File}},
                                                   {relative, {m_Folder / "-x.chm"}}};
    EXPECT_EQ(m_Viewer.WaitForCalls(2), expected);
}
