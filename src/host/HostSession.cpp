#include "host/HostSession.h"

#include <ostream>

#include "agent/HostNames.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "automation/IgnoreErrors.h"
#include "automation/VariantArray.h"
#include "host/ContextServer.h"
#include "host/ShownText.h"
#include "host/ZedraObject.h"
#include "platform/forms/Base64.h"
#include "platform/system/Events.h"
#include "platform/system/Files.h"
#include "ui/MessageBoxNames.h"
#include "ui/UiAutomation.h"
#include "window/FormMainNames.h"

namespace host {

using automation::Args;
using automation::Variant;

// Members of the agent process's UI-automation object that the host calls.
namespace ui_member {
constexpr const char* Windows = "Windows";
constexpr const char* Controls = "Controls";
constexpr const char* Click = "Click";
constexpr const char* PressKey = "PressKey";
constexpr const char* PressCloseBox = "PressCloseBox";
constexpr const char* Grab = "Grab";
constexpr const char* Watch = "Watch";
}  // namespace ui_member

// The key that answers a message box with its default button.
constexpr const char* kEnterKey = "Enter";

// The host's observer of the agent's windows: WindowShown(hWnd, Name, Caption).
class WindowObserver : public automation::Dispatch {
  public:
    using Shown = std::function<void(int32_t, const std::string&, const std::string&)>;
    explicit WindowObserver(Shown shown) : m_Shown(std::move(shown)) {}

    // The session has gone: later reports reach nobody.
    void Detach() { m_Shown = nullptr; }

    Variant invoke(std::string_view member, automation::Kind kind, Args& args) override {
        if (!automation::NamesEqual(member, kMemberName) || kind == automation::Kind::PropertyPut)
            automation::RaiseMemberNotSupported();
        automation::CheckArgCount(args, 3);
        const int32_t hWnd = automation::CLng(automation::RequiredArg(args, 0));
        const std::string name = automation::CStr(automation::RequiredArg(args, 1));
        const std::string caption = automation::CStr(automation::RequiredArg(args, 2));
        if (m_Shown) {
            const Shown shown = m_Shown;
            shown(hWnd, name, caption);
        }
        return {};
    }
    std::vector<std::string> MemberNames() const override { return {kMemberName}; }

  private:
    static constexpr const char* kMemberName = "WindowShown";
    Shown m_Shown;
};

namespace {
const char* BoolText(bool b) {
    return b ? "true" : "false";
}

// Runs an action on a window that was found a moment ago. A window that has gone since
// (error 5 for its handle) takes no action, as a person's click where a window was.
template <class Action>
void UnlessWindowGone(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (const automation::AutomationError& e) {
        if (e.Number() != automation::err::InvalidProcedureCall) throw;
    }
}
}  // namespace

void RegisterHostClasses(std::weak_ptr<automation::Dispatch> context, ContextAnswer answer) {
    auto& registry = automation::ClassRegistry::Instance();
    registry.Register(agent::kZedraProgID, [] { return std::make_shared<ZedraObject>(); });
    registry.Register(agent::kContextServerProgID, [context, answer] {
        return std::make_shared<ContextServer>([context] { return context.lock(); }, answer);
    });
}

HostSession::HostSession(HostOptions options, std::ostream& trace, AgentLink link)
    : m_Options(std::move(options)),
      m_Trace(trace),
      m_Link(std::move(link)),
      m_Machine(SimulatedMachine::Create()) {
    ContextSettings settings;
    settings.process = m_Machine->ProcessValue();
    settings.handle = m_Machine->HandleValue();
    settings.language = m_Options.language;
    settings.informationFile = m_Options.informationFile;
    m_Context = std::make_shared<ContextObject>(*this, settings);
    m_Observer = std::make_shared<WindowObserver>(
        [this](int32_t hWnd, const std::string& name, const std::string& caption) {
            OnWindowShown(hWnd, name, caption);
        });
}

HostSession::~HostSession() {
    m_Observer->Detach();
    if (m_Windows && !m_bLost && !m_bGaveUp) {
        // Cleanup: the windows' reports stop; what the object raises changes nothing now.
        automation::IgnoreAutomationErrors(
            [this] { CallWindows(ui_member::Watch, {Variant(automation::ObjectRef())}); });
    }
    TerminateAgent();
}

void HostSession::Trace(const std::string& line) {
    // "agent-lost" is the last line: nothing that the lost agent still set off is told.
    if (m_Options.trace && !m_bLost) m_Trace << line << std::endl;
}

void HostSession::Post(std::function<void()> work) {
    platform::PostToLoop([alive = std::weak_ptr<int>(m_Alive), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

template <class Calls>
bool HostSession::Reach(Calls&& calls) {
    if (m_bLost || m_bGaveUp) return false;
    try {
        std::forward<Calls>(calls)();
    } catch (const automation::AutomationError& e) {
        if (e.Number() != automation::err::ServerUnavailable) throw;
        AgentLost();
    }
    return !m_bLost && !m_bGaveUp;
}

void HostSession::AgentLost() {
    // After its answer to Terminate the agent's process may end: that is no loss. A stopped
    // session, or one that gave up on the agent, abandons its calls, which then fail as if the
    // agent were lost.
    if (m_bLost || m_bAgentEnded || m_bStopped || m_bGaveUp) return;
    Trace("agent-lost");
    if (m_Link.describeLoss && m_Agent) m_sLost = m_Link.describeLoss(m_Agent);
    m_bLost = true;
    m_bTerminated = true;  // nobody is left to terminate
    m_bDone = true;
    m_iStatus = status::AgentLost;
}

int HostSession::Run() {
    if (m_bDone) return m_iStatus;  // stopped before it began
    RegisterHostClasses(m_Context, m_Options.context);

    bool initialized = false;
    try {
        Reach([&] {
            m_Agent = m_Link.create();
            m_Windows = m_Link.windows(m_Agent);
            CallWindows(ui_member::Watch,
                        {Variant(std::static_pointer_cast<automation::Dispatch>(m_Observer))});
            if (m_Link.watch) {
                m_Link.watch(m_Agent, [this, alive = std::weak_ptr<int>(m_Alive)] {
                    if (alive.lock()) AgentLost();
                });
            }
            Args args{Variant(std::static_pointer_cast<automation::Dispatch>(m_Context)),
                      m_Options.command};
            initialized = automation::CBool(automation::CallMethod(m_Agent, "Initialize", args));
        });
    } catch (const automation::AutomationError& e) {
        // A session stopped meanwhile abandoned the start: that is no failure of the agent.
        if (!m_bDone)
            m_Trace << "jantrel-host: the agent cannot be started: " << e.Description()
                    << std::endl;
    }
    if (m_bLost) return m_iStatus;
    if (m_bDone) {
        // Stopped while the agent was being started.
        TerminateAgent();
        return m_iStatus;
    }
    Trace(std::string("initialize ") + BoolText(initialized));
    if (!initialized && !m_Options.trace && !m_sLastMonitor.empty()) {
        // The trace is off: say why, as the agent reported it.
        m_Trace << "jantrel-host: the agent cannot be started: " << m_sLastMonitor << std::endl;
    }
    if (!initialized) {
        TerminateAgent();
        return m_bLost ? m_iStatus : status::InitializeFailed;
    }

    while (!m_bDone) platform::WaitForEvents();
    return m_iStatus;
}

int32_t HostSession::OnCommandPost(const std::string& command) {
    Trace("post " + command);
    const int32_t id = ++m_lLastId;
    const CommandKind kind = Classify(command);

    // The operator may decide at once (a script) or later from the loop (a person).
    struct Decision {
        bool now = true;
        bool made = false;
        Outcome outcome;
    };
    auto decision = std::make_shared<Decision>();
    if (!m_Operator) {
        decision->made = true;
    } else {
        m_Operator->Decide(kind, command, [this, decision, id, kind](Outcome o) {
            if (decision->now) {
                decision->made = true;
                decision->outcome = std::move(o);
            } else {
                Apply(id, kind, o);
            }
        });
    }
    decision->now = false;
    if (!decision->made) return id;

    const Outcome& o = decision->outcome;
    if (o.kind == Outcome::Kind::Fail) {
        --m_lLastId;  // nothing was posted
        throw automation::AutomationError(automation::err::ObjectErrorBase + 1,
                                          ContextObject::kErrorSource, o.text);
    }
    if (o.kind == Outcome::Kind::Misfit) {
        if (m_sMisfit.empty()) m_sMisfit = o.text;
        Post([this] { End(status::Misfit); });
        return id;
    }
    if (o.now) {
        // The host calls back into the agent before CommandPost returns the identifier.
        Apply(id, kind, o);
        return id;
    }
    // The command ends from the loop, after CommandPost has returned.
    Post([this, id, kind, o] { Apply(id, kind, o); });
    return id;
}

void HostSession::Apply(int32_t id, CommandKind kind, const Outcome& outcome) {
    if (m_bTerminated || m_bDone) return;
    switch (outcome.kind) {
        case Outcome::Kind::Complete:
        case Outcome::Kind::Answer:
        case Outcome::Kind::Position: {
            if (kind == CommandKind::Start) m_Machine->ReportStart();
            if (kind == CommandKind::Prompt) m_Machine->ReportAnswer(outcome.text);
            if (kind == CommandKind::Position) m_Machine->ReportPosition(outcome.position);
            Trace("complete " + std::to_string(id));
            Reach([&] {
                Args args{id};
                automation::CallMethod(m_Agent, "CommandComplete", args);
            });
            break;
        }
        case Outcome::Kind::OperatorCancel:
        case Outcome::Kind::OperatorClose: {
            // The operator clicks Cancel or the close box, as a person does.
            Reach([&] {
                const std::optional<int32_t> window = AgentWindow();
                const std::optional<int32_t> cancel =
                    window ? ControlOf(*window, window::names::kCancel) : std::nullopt;
                if (outcome.kind == Outcome::Kind::OperatorCancel && cancel) {
                    UnlessWindowGone([&] { CallWindows(ui_member::Click, {*cancel}); });
                } else if (outcome.kind == Outcome::Kind::OperatorClose && window) {
                    UnlessWindowGone([&] { CallWindows(ui_member::PressCloseBox, {*window}); });
                } else {
                    automation::PutProperty(m_Agent, "Cancel", true);
                }
            });
            break;
        }
        case Outcome::Kind::HostCancel:
            Reach([&] { automation::PutProperty(m_Agent, "Cancel", true); });
            break;
        case Outcome::Kind::Terminate:
            End(status::Terminated);
            break;
        case Outcome::Kind::Fail:
        case Outcome::Kind::Misfit:
            break;
    }
}

void HostSession::OnCommandAbort(int32_t id) {
    Trace("abort " + std::to_string(id));
}

void HostSession::OnInstruction(const std::string& kind, const std::string& text) {
    Trace("accumulate " + kind + "|" + text);
    m_Program.push_back(text);
    if (!m_bFirstPointPictured && !m_Options.screenshotFolder.empty()) {
        m_bFirstPointPictured = true;
        // The picture button were disabled before the point was captured; take the picture
        // once the window has painted that.
        Post([this] {
            std::optional<int32_t> window;
            if (Reach([&] { window = AgentWindow(); }) && window)
                SaveScreenshot(*window, "agent-window-disabled.png");
        });
    }
}

void HostSession::OnAgentComplete(bool value) {
    Trace(std::string("agent-complete ") + BoolText(value));
    if (m_bDone) return;
    const int exitStatus = value ? status::CompletedTrue : status::CompletedFalse;
    // Terminate once the agent's call has returned to the loop.
    Post([this, exitStatus] { End(exitStatus); });
}

void HostSession::OnMonitorEvent(int16_t type, const std::string& number, const std::string& label,
                                 const std::string& description) {
    Trace("monitor " + std::to_string(type) + " " + number + "|" + label + "|" + description);
    m_sLastMonitor = description;
}

void HostSession::SetStart(const Point3& p) {
    m_Machine->SetStartPosition(p);
}

void HostSession::SelectMove(bool absolute) {
    // A press and a release of the mouse on the picture button, as a person clicks it.
    ClickInAgentWindow(window::names::kPictureButton, absolute ? 0 : 1);
}

void HostSession::PressHelp() {
    ClickInAgentWindow(window::names::kHelp);
}

void HostSession::ClickInAgentWindow(const std::string& name, int32_t index) {
    Reach([&] {
        const std::optional<int32_t> window = AgentWindow();
        if (!window) return;
        UnlessWindowGone([&] {
            if (const auto control = ControlOf(*window, name, index))
                CallWindows(ui_member::Click, {*control});
        });
    });
}

Variant HostSession::CallWindows(std::string_view member, Args args) {
    return automation::CallMethod(m_Windows, member, args);
}

std::optional<int32_t> HostSession::AgentWindow() {
    const Variant rows = CallWindows(ui_member::Windows, {});
    const automation::VariantArray& forms = rows.AsArray();
    for (int32_t r = forms.LBound(1); r <= forms.UBound(1); ++r) {
        if (automation::CStr(forms.At(r, ui::window_column::Name)) == window::names::kForm)
            return automation::CLng(forms.At(r, ui::window_column::Handle));
    }
    return std::nullopt;
}

std::optional<int32_t> HostSession::ControlOf(int32_t form, const std::string& name,
                                              int32_t index) {
    const Variant rows = CallWindows(ui_member::Controls, {form});
    const automation::VariantArray& controls = rows.AsArray();
    for (int32_t r = controls.LBound(1); r <= controls.UBound(1); ++r) {
        if (automation::CStr(controls.At(r, ui::control_column::Name)) != name ||
            automation::CLng(controls.At(r, ui::control_column::Index)) != index)
            continue;
        const int32_t handle = automation::CLng(controls.At(r, ui::control_column::Handle));
        if (handle != 0) return handle;
    }
    return std::nullopt;
}

void HostSession::OnWindowShown(int32_t hWnd, const std::string& name, const std::string& caption) {
    if (m_bLost) return;
    if (name == window::names::kForm) {
        SaveScreenshot(hWnd, "agent-window.png");
        return;
    }
    if (name != ui::message_box_names::kForm) return;
    std::string text;
    const bool reached = Reach([&] {
        UnlessWindowGone([&] {
            const Variant rows = CallWindows(ui_member::Controls, {hWnd});
            const automation::VariantArray& controls = rows.AsArray();
            for (int32_t r = controls.LBound(1); r <= controls.UBound(1); ++r) {
                if (automation::CStr(controls.At(r, ui::control_column::Name)) ==
                    ui::message_box_names::kMessage) {
                    text = automation::CStr(controls.At(r, ui::control_column::Caption));
                    break;
                }
            }
        });
    });
    if (!reached) return;
    Trace("message-box " + caption + "|" + text);
    ShowMessage(caption + ": " + text);
    SaveScreenshot(hWnd, "message-box.png");
    if (m_Options.pressMessageBoxes) {
        // The box waits for its answer by now: the operator presses Enter.
        Reach([&] {
            UnlessWindowGone([&] { CallWindows(ui_member::PressKey, {hWnd, kEnterKey}); });
        });
    }
}

void HostSession::SaveScreenshot(int32_t hWnd, const std::string& name) {
    if (m_Options.screenshotFolder.empty() || m_bLost || m_bGaveUp) return;
    const std::string path = m_Options.screenshotFolder + "/" + name;
    std::optional<std::string> png;
    std::string problem;
    try {
        const Variant picture = CallWindows(ui_member::Grab, {hWnd});
        png = platform::DecodeBase64(automation::CStr(picture));
        if (!png) problem = "the picture that came is not base64";
    } catch (const automation::AutomationError& e) {
        if (e.Number() == automation::err::ServerUnavailable) {
            AgentLost();
            return;
        }
        problem = e.Description();
    }
    if (png && platform::WriteFileAtomically(path, *png, &problem)) return;
    m_ScreenshotProblems.push_back("'" + ShownText(path) + "': " + problem);
}

void HostSession::ShowMessage(const std::string& text) {
    if (!m_Options.trace) m_Trace << text << std::endl;
}

void HostSession::Stop(int exitStatus) {
    if (!m_bStopWaitBounded) {
        // Posted before End calls Terminate, which may wait on the agent from here on.
        m_bStopWaitBounded = true;
        platform::PostToLoopAfter(m_Options.stopWaitMs,
                                  [this, alive = std::weak_ptr<int>(m_Alive)] {
                                      if (alive.lock()) GiveUpOnAgent();
                                  });
    }
    if (m_bDone) return;
    m_bStopped = true;
    End(exitStatus);
    // The calls to the agent that wait beneath this one end now; their Reach finds the session
    // done.
    if (m_Link.abandonCalls) m_Link.abandonCalls();
}

void HostSession::GiveUpOnAgent() {
    if (m_bGaveUp || !m_Link.abandonCalls) return;
    m_bGaveUp = true;
    m_Link.abandonCalls();
}

void HostSession::End(int exitStatus) {
    if (m_bDone) return;
    m_bDone = true;
    m_iStatus = exitStatus;
    TerminateAgent();
}

void HostSession::TerminateAgent() {
    if (m_bTerminated || !m_Agent) return;
    m_bTerminated = true;
    Trace("terminate");
    Reach([this] {
        // The session ends however the agent answers, short of its process having ended.
        automation::IgnoreAutomationErrorsExcept(automation::err::ServerUnavailable, [this] {
            Args none;
            automation::CallMethod(m_Agent, "Terminate", none);
        });
    });
    if (!m_bLost) m_bAgentEnded = true;
}

}  // namespace host
