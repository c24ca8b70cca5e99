#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "agent/RecordMove.h"
#include "host/ContextObject.h"
#include "host/SimulatedMachine.h"

// A host for one agent, on the real context object and simulated machine, whose behaviour
// for each posted command a test chooses in advance.
class AgentFixture : public ::testing::Test, public host::ContextEvents {
  public:
    // What the host does with the next posted command (default: Complete).
    enum class Action {
        Complete,              // completes from the loop after CommandPost has returned
        CompleteDuringPost,    // calls CommandComplete before CommandPost returns
        Never,                 // never completes
        OperatorCancel,        // the operator presses the window's Cancel
        CloseBox,              // the operator closes the window with its close box
        HostCancel,            // the host sets the agent's Cancel
        HostCancelDuringPost,  // the host sets the agent's Cancel before CommandPost returns
        Terminate,             // the host calls Terminate
        TerminateDuringPost,   // the host calls Terminate before CommandPost returns
        Raise,                 // CommandPost raises an automation error
    };

  protected:
    void SetUp() override;
    void TearDown() override;

    // Initialize with the command word; true when the agent accepted it.
    bool InitializeAgent(const std::string& command = "RECORD");
    // Forgets what reached the host, for the next run of a table of cases.
    void ResetRun();
    // Runs the loop until the agent has reported completion or the host terminated it.
    void RunToCompletion();

    // The machine's answers to prompts and captured positions, consumed in order.
    std::deque<std::string> answers;
    std::deque<host::Point3> positions;
    std::deque<Action> actions;
    // Called at each post, after it is recorded.
    std::function<void(const std::string&)> onPost;

    // What reached the host.
    std::vector<std::string> posts;
    std::vector<int32_t> aborts;
    std::vector<std::string> instructions;
    std::vector<std::string> monitorEvents;
    std::vector<std::string> messageBoxes;
    std::optional<bool> agentComplete;
    // Every AgentComplete call, also those that raise.
    std::vector<bool> agentCompleteCalls;
    // How many AgentComplete calls, from the next one on, raise an automation error.
    int agentCompleteErrors = 0;
    bool terminatedByHost = false;

    std::shared_ptr<agent::RecordMove> agentObject;
    std::shared_ptr<host::SimulatedMachine> machine;
    std::shared_ptr<host::ContextObject> context;
    std::string informationFile;
    int32_t language = 1033;

    // ContextEvents
    int32_t OnCommandPost(const std::string& command) override;
    void OnCommandAbort(int32_t id) override { aborts.push_back(id); }
    void OnInstruction(const std::string& kind, const std::string& text) override;
    void OnAgentComplete(bool value) override;
    void OnMonitorEvent(int16_t type, const std::string& number, const std::string& label,
                        const std::string& description) override;

  private:
    void Finish(int32_t id, const std::string& command);
    testing_support::TempFolder m_Folder;
    int32_t m_lLastId = 0;
};
