/*
 * Plays the host for one RecordMove agent. SetUp registers the classes, makes a simulated machine
 * and records message boxes, and InitializeAgent gives a new agent a context object whose events
 * come back to this fixture. Each posted command is recorded, numbered and handled by the next
 * queued Action. Completions go through Finish, which first feeds the machine the next queued
 * answer or position. TearDown and ResetRun terminate the agent so that one test, or one case of a
 * table, does not run into the next.
 */
#include "agent/AgentFixture.h"

#include "LoopUntil.h"
#include "agent/HostNames.h"
#include "agent/ModStartup.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "host/ContextServer.h"
#include "host/HostSession.h"
#include "host/Operator.h"
#include "platform/system/Events.h"
#include "ui/modMessageBox.h"
#include "ui/modMessageBoxForTesting.h"
#include "window/FormMain.h"

void AgentFixture::SetUp() {
    agent::RegisterAgentClasses(automation::ClassRegistry::Instance());
    host::RegisterHostClasses({});
    machine = host::SimulatedMachine::Create();

    informationFile = m_Folder / "part.ini";

    // Each message box the code under test raises is recorded as "title|text" and answered with
    // the default button its options name, so a run goes on without an operator.
    modMessageBox::SetPresenter(
        [this](const std::string& text, int16_t options, const std::string& title) {
            messageBoxes.push_back(title + "|" + text);
            return modMessageBox::DefaultButtonCode(options);
        });
}

void AgentFixture::TearDown() {
    if (agentObject) agentObject->Terminate();
    // Let posted work of this test run out before the next one starts.
    platform::DoEvents();
    // The presenter is dropped only after the loop has drained, so a box raised by that late work
    // is still recorded.
    modMessageBox::SetPresenter(nullptr);
}

bool AgentFixture::InitializeAgent(const std::string& command) {
    host::ContextSettings settings;
    settings.process = machine->ProcessValue();
    settings.handle = machine->HandleValue();
    settings.language = language;
    settings.informationFile = informationFile;
    context = std::make_shared<host::ContextObject>(*this, settings);
    // The host's context server knows the running session, as a real host's does; the window's
    // scaling object asks it on a wide screen.
    const std::weak_ptr<host::ContextObject> online = context;
    // The factory holds only a weak reference and is registered anew at each call, so the server
    // serves the latest context, and a null object once that context is gone.
    automation::ClassRegistry::Instance().Register(agent::kContextServerProgID, [online] {
        return std::make_shared<host::ContextServer>(
            [online]() -> automation::ObjectRef { return online.lock(); });
    });
    agentObject = agent::RecordMove::Create();
    return agentObject->Initialize(context, command);
}

// Queued answers, positions, actions, onPost and language are kept, and command ids go on
// counting, so a table's next case sets only what it changes.
void AgentFixture::ResetRun() {
    if (agentObject) agentObject->Terminate();
    posts.clear();
    aborts.clear();
    instructions.clear();
    monitorEvents.clear();
    messageBoxes.clear();
    agentComplete.reset();
    agentCompleteCalls.clear();
    agentCompleteErrors = 0;
    terminatedByHost = false;
}

void AgentFixture::RunToCompletion() {
    // An AgentComplete that raised leaves agentComplete empty, so only a call that returned
    // normally, or the host's Terminate action, ends the wait.
    ASSERT_TRUE(testing_support::LoopUntil([this] {
        return agentComplete.has_value() || terminatedByHost;
    })) << "the agent did not complete";
    // The click handler returns to the loop once the run has ended.
    platform::DoEvents();
}

int32_t AgentFixture::OnCommandPost(const std::string& command) {
    posts.push_back(command);
    if (onPost) onPost(command);
    const Action action = actions.empty() ? Action::Complete : actions.front();
    if (!actions.empty()) actions.pop_front();
    // Ids start at 1 and grow by one per post over the whole fixture; ResetRun does not restart
    // them.
    const int32_t id = ++m_lLastId;
    // A copy, so that loop work posted below keeps this agent alive and aims at it even if
    // agentObject is replaced before it runs.
    auto agent = agentObject;
    switch (action) {
        case Action::Complete:
            platform::PostToLoop([this, id, command] { Finish(id, command); });
            break;
        case Action::CompleteDuringPost:
            // The agent receives CommandComplete for an id that CommandPost has not yet returned
            // to it.
            Finish(id, command);
            break;
        case Action::Never:
            break;
        case Action::OperatorCancel:
            platform::PostToLoop([] {
                for (auto& form : window::FormMain::OpenForms()) form->cmdCancel_Click();
            });
            break;
        case Action::CloseBox:
            platform::PostToLoop([] {
                for (auto& form : window::FormMain::OpenForms()) {
                    // The close box must be refused: QueryUnload answers true, where a close by
                    // code answers false and proceeds.
                    EXPECT_TRUE(form->QueryUnload(window::UnloadMode::CloseBox));
                }
            });
            break;
        case Action::HostCancel:
            platform::PostToLoop([agent] { agent->SetCancel(true); });
            break;
        case Action::HostCancelDuringPost:
            automation::PutProperty(agent, "Cancel", true);
            break;
        case Action::Terminate:
            platform::PostToLoop([this, agent] {
                terminatedByHost = true;
                agent->Terminate();
            });
            break;
        case Action::TerminateDuringPost:
            terminatedByHost = true;
            agent->Terminate();
            break;
        case Action::Raise:
            // The raising post takes no id: after ids 1 and 2, a raise leaves the next post with
            // 3.
            --m_lLastId;
            throw automation::AutomationError(1001, "FakeHost", "The machine is not ready.");
    }
    return id;
}

void AgentFixture::Finish(int32_t id, const std::string& command) {
    // The machine's reply is set before CommandComplete, so the agent finds it once its wait ends.
    switch (host::Classify(command)) {
        case host::CommandKind::Start:
            machine->ReportStart();
            break;
        case host::CommandKind::Prompt:
            // With no queued answer the prompt gets "R", which the prompt text asks for to finish.
            machine->ReportAnswer(answers.empty() ? "R" : answers.front());
            if (!answers.empty()) answers.pop_front();
            break;
        case host::CommandKind::Position:
            if (!positions.empty()) {
                machine->ReportPosition(positions.front());
                positions.pop_front();
            }
            break;
        case host::CommandKind::Other:
            break;
    }
    // Goes to the fixture's current agent, not necessarily the one that posted the command.
    if (agentObject) agentObject->CommandComplete(id);
}

void AgentFixture::OnAgentComplete(bool value) {
    // Recorded before any raise: with agentCompleteErrors at 2, three calls leave three entries,
    // the first two raise and only the third sets agentComplete.
    agentCompleteCalls.push_back(value);
    if (agentCompleteErrors > 0) {
        --agentCompleteErrors;
        throw automation::AutomationError(1002, "FakeHost", "The part program is closed.");
    }
    agentComplete = value;
}

void AgentFixture::OnInstruction(const std::string& kind, const std::string& text) {
    EXPECT_EQ(kind, "2");
    instructions.push_back(text);
}

void AgentFixture::OnMonitorEvent(int16_t type, const std::string& number, const std::string& label,
                                  const std::string& description) {
    monitorEvents.push_back(std::to_string(type) + " " + number + "|" + label + "|" + description);
}
