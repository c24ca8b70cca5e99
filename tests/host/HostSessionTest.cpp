// The host's session on a stand-in agent and a stand-in for the agent's process: the host
// works the agent's windows through the UI-automation object only, and a process that ends
// under it (a call raising 462, or the link's report) ends the session as agent-lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LoopUntil.h"
#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "host/AgentLink.h"
#include "host/HostSession.h"
#include "host/Script.h"
#include "host/ScriptedOperator.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/system/Events.h"
#include "ui/MessageBoxNames.h"
#include "ui/UiAutomation.h"
#include "window/FormMainNames.h"

using automation::Args;
using automation::Variant;

namespace {

constexpr const char* kPrompt = "G$ @DPR@,@Move@";

// The agent's process as the test plays it: the calls that reach it, its windows, and its end.
struct AgentProcess {
    // "agent.Member" or "ui.Member": the call that ends the process.
    std::string endAt;
    // The process ends at that call without a word (the call is served); only the link tells.
    bool endsQuietly = false;
    // The agent shows a message box beside its window.
    bool showsMessageBox = false;
    // The process is stopped once the host calls Terminate: that call waits until the host
    // abandons its calls (`abandoned` counts them), and then raises 462.
    bool stopsAtTerminate = false;
    int abandoned = 0;
    // Runs from the loop once the call to Terminate waits.
    std::function<void()> onStoppedWait;

    bool ended = false;
    std::vector<std::string> calls;
    std::vector<std::string> callsAfterEnd;
    std::function<void()> lost;
    std::vector<std::string> clicked;
    automation::ObjectRef context;
    std::vector<std::unique_ptr<platform::Form>> forms;

    // A call arrives; error 462 when the process has ended, or ends now without serving it.
    void Enter(const std::string& call) {
        if (ended) {
            callsAfterEnd.push_back(call);
            automation::RaiseError(automation::err::ServerUnavailable);
        }
        calls.push_back(call);
        if (call != endAt) return;
        ended = true;
        forms.clear();
        if (!endsQuietly) automation::RaiseError(automation::err::ServerUnavailable);
        platform::PostToLoop([this] {
            if (lost) lost();
        });
    }

    // What the agent calls on its context, from the loop, while the process runs.
    void Tell(const std::string& member, Args args) {
        platform::PostToLoop([this, member, args]() mutable {
            if (!ended && !terminated && context) automation::CallMethod(context, member, args);
        });
    }
    bool terminated = false;

    // The call to Terminate of a stopped process: it waits until the host abandons it.
    void WaitStopped() {
        const int before = abandoned;
        if (onStoppedWait) platform::PostToLoop(onStoppedWait);
        while (abandoned == before) platform::WaitForEvents();
        automation::RaiseError(automation::err::ServerUnavailable);
    }

    void ShowWindows() {
        auto window = std::make_unique<platform::Form>(window::names::kForm, 3000, 1500);
        window->SetCaption("Record Move");
        for (int16_t i = 0; i < 2; ++i) {
            auto& picture = window->AddPictureBox(window::names::kPictureButton, i);
            picture.Move(150 + 1500 * i, 150, 1200, 600);
            picture.onClick = [this, i] { clicked.push_back("picButton " + std::to_string(i)); };
        }
        auto& cancel = window->AddCommandButton(window::names::kCancel);
        cancel.Move(150, 900, 1200, 375);
        cancel.onClick = [this] {
            clicked.push_back("cmdCancel");
            Tell("AgentComplete", {false});
        };
        window->onClosed = [this] {
            clicked.push_back("close box");
            Tell("AgentComplete", {false});
        };
        window->Show();
        forms.push_back(std::move(window));
        if (!showsMessageBox) return;
        auto box = std::make_unique<platform::Form>(ui::message_box_names::kForm, 3000, 1200);
        box->SetCaption("Teach");
        box->AddLabel(ui::message_box_names::kMessage).SetCaption("Store the point?");
        auto& ok = box->AddCommandButton("cmdButton", 1);
        ok.Move(900, 600, 1200, 375);
        ok.SetDefault(true);
        ok.onClick = [this] { clicked.push_back("cmdButton 1"); };
        box->Show();
        forms.push_back(std::move(box));
    }
};

// The agent: shows its window at Initialize and posts one prompt; completes when it is.
class StandInAgent : public automation::Dispatch {
  public:
    explicit StandInAgent(AgentProcess& process) : m_Process(process) {}

    Variant invoke(std::string_view member, automation::Kind, Args& args) override {
        const std::string name(member);
        m_Process.Enter("agent." + name);
        if (name == "Initialize") {
            m_Process.context = automation::CObj(args.at(0));
            m_Process.ShowWindows();
            m_Process.Tell("CommandPost", {kPrompt, 0, 0});
            return true;
        }
        if (name == "CommandComplete") m_Process.Tell("AgentComplete", {true});
        if (name == "Terminate") {
            m_Process.terminated = true;
            if (m_Process.stopsAtTerminate) m_Process.WaitStopped();
            m_Process.forms.clear();
        }
        return {};
    }

  private:
    AgentProcess& m_Process;
};

// The process's UI-automation object: the real one, behind the process's door.
class StandInWindows : public automation::Dispatch {
  public:
    explicit StandInWindows(AgentProcess& process) : m_Process(process) {}

    Variant invoke(std::string_view member, automation::Kind kind, Args& args) override {
        m_Process.Enter("ui." + std::string(member));
        return m_Windows->invoke(member, kind, args);
    }

  private:
    AgentProcess& m_Process;
    automation::ObjectRef m_Windows = std::make_shared<ui::UiAutomation>();
};

host::AgentLink StandInLink(AgentProcess& process) {
    host::AgentLink link;
    link.create = [&process] { return std::make_shared<StandInAgent>(process); };
    link.windows = [&process](const automation::ObjectRef&) {
        return std::make_shared<StandInWindows>(process);
    };
    link.watch = [&process](const automation::ObjectRef&, std::function<void()> lost) {
        process.lost = std::move(lost);
    };
    return link;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class HostSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::WindowsAvailable())
            << "the session tests show windows: run them with QT_QPA_PLATFORM=offscreen or on a "
               "display";
    }

    struct Result {
        int status;
        std::vector<std::string> trace;
    };

    Result RunSession(AgentProcess& process, const std::string& script,
                      const std::string& screenshots = {}) {
        host::HostOptions options;
        options.trace = true;
        options.informationFile = m_Folder / "part.ini";
        options.screenshotFolder = screenshots;
        std::ostringstream trace;
        Result result{};
        {
            host::HostSession session(options, trace, StandInLink(process));
            session.SetOperator(
                std::make_unique<host::ScriptedOperator>(host::ParseScript(script), session));
            result.status = session.Run();
            // What the session posted runs while it is there.
            platform::DoEvents();
        }
        process.context.reset();
        process.forms.clear();
        platform::DoEvents();
        result.trace = Lines(trace.str());
        return result;
    }

    testing_support::RegistrySandbox m_Registry;
    testing_support::TempFolder m_Folder;
};

TEST_F(HostSessionTest, TheOperatorWorksTheWindowsThroughTheAutomationObject) {
    struct Case {
        const char* script;
        bool messageBox;
        int status;
        std::vector<std::string> clicked;
    };
    const std::vector<Case> cases = {
        {"select incremental\nanswer\n", false, host::status::CompletedTrue, {"picButton 1"}},
        {"select absolute\nanswer\n",
         true,
         host::status::CompletedTrue,
         {"cmdButton 1", "picButton 0"}},
        {"cancel\n", false, host::status::CompletedFalse, {"cmdCancel"}},
        {"close\n", false, host::status::CompletedFalse, {"close box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        AgentProcess process;
        process.showsMessageBox = c.messageBox;
        const Result r = RunSession(process, c.script);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(process.clicked, c.clicked);
        ASSERT_FALSE(r.trace.empty());
        EXPECT_EQ(r.trace.front(), "initialize true");
        EXPECT_EQ(r.trace.back(), "terminate");
        EXPECT_EQ(std::count(r.trace.begin(), r.trace.end(), "message-box Teach|Store the point?"),
                  c.messageBox ? 1 : 0);
        EXPECT_NE(std::find(process.calls.begin(), process.calls.end(), "agent.Terminate"),
                  process.calls.end());
    }
}

TEST_F(HostSessionTest, AnAgentWhoseProcessEndsEndsTheSessionAsLost) {
    const std::string shots = m_Folder / "shots";
    ASSERT_TRUE(std::filesystem::create_directory(shots));

    struct Case {
        const char* endAt;
        bool quietly;
        bool messageBox;
        bool pictures;
        std::vector<std::string> trace;
    };
    const std::vector<std::string> prompted = {"initialize true", std::string("post ") + kPrompt};
    const std::vector<std::string> completed = {"initialize true", std::string("post ") + kPrompt,
                                                "complete 1"};
    auto then = [](std::vector<std::string> lines) {
        lines.push_back("agent-lost");
        return lines;
    };
    const std::vector<Case> cases = {
        {"agent.Initialize", false, false, false, {"agent-lost"}},
        {"ui.Watch", false, false, false, {"agent-lost"}},
        {"ui.Windows", false, false, false, then(prompted)},
        {"ui.Click", false, false, false, then(prompted)},
        {"agent.CommandComplete", false, false, false, then(completed)},
        {"ui.Grab", false, false, true, {"initialize true", "agent-lost"}},
        {"ui.PressKey",
         false,
         true,
         false,
         {"initialize true", "message-box Teach|Store the point?", "agent-lost"}},
        // The process ends while the host waits: only the link's report tells.
        {"agent.CommandComplete", true, false, false, then(completed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.endAt) + (c.quietly ? " (quietly)" : ""));
        AgentProcess process;
        process.endAt = c.endAt;
        process.endsQuietly = c.quietly;
        process.showsMessageBox = c.messageBox;
        const Result r =
            RunSession(process, "select incremental\nanswer\n", c.pictures ? shots : std::string());
        EXPECT_EQ(r.status, host::status::AgentLost);
        EXPECT_EQ(r.trace, c.trace);
        EXPECT_TRUE(process.ended);
        EXPECT_TRUE(process.callsAfterEnd.empty())
            << "the host called the ended process: " << process.callsAfterEnd.front();
        EXPECT_EQ(std::find(process.calls.begin(), process.calls.end(), "agent.Terminate"),
                  process.calls.end());
    }
}

// A stopped session whose agent does not answer Terminate (its process is stopped) gives up on
// it: after the options' bound, or at once when told to. Either way the session ends with the
// status that Stop gave, its trace ends with "terminate", nothing counts as a lost agent, and
// the stopped process is called no more.
TEST_F(HostSessionTest, AStoppedSessionGivesUpOnAnAgentThatDoesNotAnswer) {
    constexpr int kStatus = 143;
    constexpr int kAnHourMs = 60 * 60 * 1000;
    const struct {
        const char* name;
        int stopWaitMs;
        bool giveUpAtOnce;  // GiveUpOnAgent once Terminate waits
    } rows[] = {
        {"the bound ends the wait", 0, false},
        {"giving up ends the wait", kAnHourMs, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AgentProcess process;
        process.stopsAtTerminate = true;
        host::HostOptions options;
        options.trace = true;
        options.informationFile = m_Folder / "part.ini";
        options.stopWaitMs = row.stopWaitMs;
        host::AgentLink link = StandInLink(process);
        link.abandonCalls = [&process] { ++process.abandoned; };
        std::ostringstream trace;
        int status = 0;
        std::size_t callsAtTerminate = 0;
        {
            host::HostSession session(options, trace, std::move(link));
            session.SetOperator(
                std::make_unique<host::ScriptedOperator>(host::ParseScript("wait\n"), session));
            process.onStoppedWait = [&] {
                callsAtTerminate = process.calls.size();
                if (row.giveUpAtOnce) session.GiveUpOnAgent();
            };
            platform::PostToLoop([&session] { session.Stop(kStatus); });
            status = session.Run();
        }
        process.context.reset();
        process.forms.clear();
        platform::DoEvents();
        EXPECT_EQ(status, kStatus);
        EXPECT_EQ(Lines(trace.str()), (std::vector<std::string>{"initialize true", "terminate"}));
        ASSERT_GT(callsAtTerminate, 0u) << "Terminate was not called";
        EXPECT_EQ(process.calls.back(), "agent.Terminate");
        EXPECT_EQ(process.calls.size(), callsAtTerminate) << "the stopped process was called";
    }
}

}  // namespace
