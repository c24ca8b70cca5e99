// The agent window on a screen that only the Qt back end can make: a wide offscreen screen in a
// child run of this program (QT_QPA_PLATFORM names it); Windows has one screen per session.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <memory>
#include <string>

#include "ErrorOf.h"
#include "LoopUntil.h"
#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "automation/AutomationError.h"
#include "host/HostSession.h"
#include "platform/forms/Screen.h"
#include "window/AgentProbe.h"
#include "window/FormMain.h"

namespace {

using testing_support::AgentProbe;
using testing_support::kCommonKey;
using window::FormMain;

// A screen wider than 32767 twips does not fit the scaling object's 16-bit width: Initialize
// raises overflow. The screen is fixed when the application starts, so the test runs this
// program again on a wide offscreen screen, where the check itself runs.
constexpr const char* kWideScreenRun = "JANTREL_WIDE_SCREEN_RUN";

TEST(FormMainWideScreenTest, InitializeRaisesOverflowOnAScreenWiderThan32767Twips) {
    if (std::getenv(kWideScreenRun) != nullptr) {
        ASSERT_GT(platform::ScreenWidthTwips(), 32767) << "the wide screen was not set up";
        testing_support::RegistrySandbox registry;
        registry.Write(kCommonKey);
        host::RegisterHostClasses({});
        auto window = FormMain::Create();
        const auto error = testing_support::RaisedError(
            [&] { window->Initialize(std::make_shared<AgentProbe>(), true, 1033); });
        EXPECT_EQ(error.Number(), automation::err::Overflow) << error.Description();
        EXPECT_FALSE(window->Loaded());
        return;
    }

    testing_support::TempFolder folder;
    const std::string config = folder.File(
        "wide.json",
        R"({"windowFrameMargins": false, "screens": [{"name": "Wide", "x": 0, "y": 0,)"
        R"( "width": 2200, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config));
    environment.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
    environment.insert(kWideScreenRun, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=FormMainWideScreenTest.*"});
    ASSERT_TRUE(
        testing_support::LoopUntil([&] { return child.state() == QProcess::NotRunning; }, 60000))
        << "the run on the wide screen did not end";
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace
