// The help viewer on Windows: what the system adds to HelpViewerTest.cpp.
#include <gtest/gtest.h>

#include <string>

#include "EnvironmentScope.h"
#include "TempFolder.h"
#include "platform/system/HelpViewer.h"

namespace {

using testing_support::EnvironmentScope;
using testing_support::TempFolder;

// The system runs a batch file through the command interpreter, which would expand "%PATH%" in
// the help file's name and run the command after "&": such a viewer is never started, however
// its name is written.
TEST(HelpViewer, ABatchFileIsNoViewerAndNeverRuns) {
    TempFolder folder;
    const std::string file = folder.File("help&rem&%PATH%.chm");
    for (const std::string& viewer :
         {std::string("viewer.cmd"), std::string("viewer.BAT"), std::string("viewer.cmd. .")}) {
        SCOPED_TRACE(viewer);
        folder.File(viewer, "@echo off\r\n");
        EnvironmentScope environment;
        environment.Set("JANTREL_HELP_VIEWER", folder / viewer);
        EXPECT_EQ(platform::HtmlHelp(0, file, platform::kHhHelpContext, 1), 0);
        EXPECT_EQ(platform::WinHelp(0, file, platform::kHelpContents, 0), 0);
    }
}

}  // namespace
