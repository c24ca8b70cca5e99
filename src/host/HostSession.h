#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/Variant.h"
#include "host/AgentLink.h"
#include "host/ContextObject.h"
#include "host/ContextServer.h"
#include "host/Operator.h"
#include "host/SimulatedMachine.h"

namespace host {

// How long a stopped session still waits for the agent (its answer to Terminate, say) before it
// gives up on it: an agent whose process is stopped must not hold the host.
inline constexpr int kStopWaitMs = 5 * 1000;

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
    // How long the session waits for the agent once Stop was called.
    int stopWaitMs = kStopWaitMs;
};

// Exit statuses of a session.
namespace status {
inline constexpr int CompletedFalse = 0;
inline constexpr int CompletedTrue = 1;
inline constexpr int Misfit = 2;
inline constexpr int InitializeFailed = 3;
inline constexpr int Terminated = 4;
// The agent's process ended before the session did.
inline constexpr int AgentLost = 5;
}  // namespace status

class WindowObserver;

// One teach session of the replacement host: creates the agent, hands it a context object
// on the simulated machine, completes or cancels its commands as the operator decides, and
// collects the part program that the agent builds. It works the agent's windows only through
// the UI-automation object of the agent's process, as an operator does: it finds them by name,
// clicks, presses keys and takes pictures there, and hears of each shown window from there.
// When the agent's process ends before the session does (the link reports it, or a call
// raises error 462), the trace's last line is "agent-lost", the agent is not called again and
// the session ends with status AgentLost.
class HostSession : public ContextEvents, public OperatorActions {
  public:
    HostSession(HostOptions options, std::ostream& trace, AgentLink link = InProcessAgentLink());
    ~HostSession() override;

    void SetOperator(std::unique_ptr<Operator> op) { m_Operator = std::move(op); }

    // Runs the session to its end and returns its exit status.
    int Run();
    // Ends the session from the loop as a host Terminate does (the agent is terminated, a wait
    // for the operator or for a call to the agent ends), with that exit status; the part
    // program keeps what was recorded so far. The exit status stays when the session has
    // already ended. Either way the session waits for the agent at most the options'
    // stopWaitMs from now on, then gives up on it as GiveUpOnAgent does.
    void Stop(int exitStatus);
    // Waits for the agent no more: a call into the agent's process that waits for its answer
    // ends now, and the session calls into that process no more (the trace still tells
    // "terminate"; the agent's process ends the objects that a host leaves). Nothing for an
    // agent in this process, whose calls cannot keep the host waiting on another process.
    void GiveUpOnAgent();

    // The part program: one instruction text per accumulated record.
    const std::vector<std::string>& Program() const { return m_Program; }
    // Why the script does not fit the session, when it does not.
    const std::string& MisfitMessage() const { return m_sMisfit; }
    // What happened when the session ended as agent-lost: empty when the agent's process
    // ended, else how the connection to it was lost.
    const std::string& LostDescription() const { return m_sLost; }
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
    // Runs work from the loop while this session exists.
    void Post(std::function<void()> work);

    // A window of the agent's process was shown (the UI-automation object's report).
    void OnWindowShown(int32_t hWnd, const std::string& name, const std::string& caption);
    void SaveScreenshot(int32_t hWnd, const std::string& name);
    // The agent's window (its first form named so), if loaded.
    std::optional<int32_t> AgentWindow();
    // The handle of a form's control; none when the form has no such control with a handle.
    std::optional<int32_t> ControlOf(int32_t form, const std::string& name, int32_t index = -1);
    // Clicks a control of the agent's window, if the window is loaded.
    void ClickInAgentWindow(const std::string& name, int32_t index = -1);
    automation::Variant CallWindows(std::string_view member, automation::Args args);

    // Runs calls into the agent's process; error 462 from them ends the session as agent-lost
    // instead of passing on. False when the agent is lost, before the calls or by them.
    template <class Calls>
    bool Reach(Calls&& calls);
    void AgentLost();

    HostOptions m_Options;
    std::ostream& m_Trace;
    AgentLink m_Link;
    std::unique_ptr<Operator> m_Operator;
    std::shared_ptr<SimulatedMachine> m_Machine;
    std::shared_ptr<ContextObject> m_Context;
    automation::ObjectRef m_Agent;
    // The UI-automation object of the agent's process, and the host's observer of its windows.
    automation::ObjectRef m_Windows;
    std::shared_ptr<WindowObserver> m_Observer;
    // Lives as long as the session: work posted to the loop, and the link's report of a lost
    // agent, look at it first.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
    std::vector<std::string> m_Program;
    std::string m_sMisfit;
    std::string m_sLost;
    std::vector<std::string> m_ScreenshotProblems;
    std::string m_sLastMonitor;  // the description of the agent's last monitor event
    bool m_bFirstPointPictured = false;
    int32_t m_lLastId = 0;
    int m_iStatus = status::CompletedFalse;
    bool m_bDone = false;
    bool m_bTerminated = false;  // Terminate was called, or there is nobody to call it on
    bool m_bAgentEnded = false;  // the agent answered Terminate: its process may end now
    bool m_bLost = false;
    bool m_bStopped = false;          // Stop ended the session
    bool m_bStopWaitBounded = false;  // the wait for the agent after Stop has its bound
    bool m_bGaveUp = false;           // the session waits for the agent no more
};

// Registers the host's classes: the machine-language object and the context server, which
// reports the given context as `answer` says.
void RegisterHostClasses(std::weak_ptr<automation::Dispatch> context,
                         ContextAnswer answer = ContextAnswer::Online);

}  // namespace host
