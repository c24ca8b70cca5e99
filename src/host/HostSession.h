#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "automation/Variant.h"
#include "host/ContextObject.h"
#include "host/ContextServer.h"
#include "host/Operator.h"
#include "host/SimulatedMachine.h"

namespace platform {
class Form;
}

namespace host {

struct HostOptions {
    std::string command = "RECORD";
    int32_t language = 1033;
    std::string informationFile;
    bool trace = false;
    // Under which name the context server reports the session's context.
    ContextAnswer context = ContextAnswer::Online;
    // The operator presses each message box's default button with the Enter key (a script,
    // or a session whose windows nobody sees); otherwise a person answers it.
    bool pressMessageBoxes = true;
    // A folder for pictures of the windows, empty for none.
    std::string screenshotFolder;
};

// Exit statuses of a session.
namespace status {
inline constexpr int CompletedFalse = 0;
inline constexpr int CompletedTrue = 1;
inline constexpr int Misfit = 2;
inline constexpr int InitializeFailed = 3;
inline constexpr int Terminated = 4;
}  // namespace status

// One teach session of the replacement host: creates the agent, hands it a context object
// on the simulated machine, completes or cancels its commands as the operator decides, and
// collects the part program that the agent builds.
class HostSession : public ContextEvents, public OperatorActions {
  public:
    HostSession(HostOptions options, std::ostream& trace);
    ~HostSession() override;

    void SetOperator(std::unique_ptr<Operator> op) { m_Operator = std::move(op); }

    // Runs the session to its end and returns its exit status.
    int Run();

    // The part program: one instruction text per accumulated record.
    const std::vector<std::string>& Program() const { return m_Program; }
    // Why the script does not fit the session, when it does not.
    const std::string& MisfitMessage() const { return m_sMisfit; }
    // Pictures of the windows that could not be written, with the reasons.
    const std::vector<std::string>& ScreenshotProblems() const { return m_ScreenshotProblems; }

    // ContextEvents
    int32_t OnCommandPost(const std::string& command) override;
    void OnCommandAbort(int32_t id) override;
    void OnInstruction(const std::string& kind, const std::string& text) override;
    void OnAgentComplete(bool value) override;
    void OnMonitorEvent(int16_t type, const std::string& number, const std::string& label,
                        const std::string& description) override;

    // OperatorActions
    void SetStart(const Point3& p) override;
    void SelectMove(bool absolute) override;
    void PressHelp() override;
    void ShowMessage(const std::string& text) override;

  private:
    void Apply(int32_t id, CommandKind kind, const Outcome& outcome);
    void TerminateAgent();
    void End(int exitStatus);
    void Trace(const std::string& line);
    void OnFormShown(platform::Form& form);
    void SaveScreenshot(const platform::Form& form, const std::string& name);

    HostOptions m_Options;
    std::ostream& m_Trace;
    std::unique_ptr<Operator> m_Operator;
    std::shared_ptr<SimulatedMachine> m_Machine;
    std::shared_ptr<ContextObject> m_Context;
    automation::ObjectRef m_Agent;
    std::vector<std::string> m_Program;
    std::string m_sMisfit;
    std::vector<std::string> m_ScreenshotProblems;
    std::string m_sLastMonitor;  // the description of the agent's last monitor event
    bool m_bFirstPointPictured = false;
    int32_t m_lLastId = 0;
    int m_iStatus = status::CompletedFalse;
    bool m_bDone = false;
    bool m_bTerminated = false;
};

// Registers the host's classes: the machine-language object and the context server, which
// reports the given context as `answer` says.
void RegisterHostClasses(std::weak_ptr<automation::Dispatch> context,
                         ContextAnswer answer = ContextAnswer::Online);

}  // namespace host
