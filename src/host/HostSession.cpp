#include "host/HostSession.h"

#include <ostream>

#include "agent/HostNames.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "automation/IgnoreErrors.h"
#include "host/ContextServer.h"
#include "host/ZedraObject.h"
#include "platform/CommandButton.h"
#include "platform/Events.h"
#include "platform/Form.h"
#include "platform/FormImage.h"
#include "platform/Input.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "ui/frmMessageBox.h"
#include "ui/modMessageBox.h"
#include "window/FormMain.h"

namespace host {

using automation::Args;
using automation::Variant;

namespace {
const char* BoolText(bool b) {
    return b ? "true" : "false";
}

// The agent's window, while it is loaded.
std::shared_ptr<window::FormMain> AgentWindow() {
    const auto forms = window::FormMain::OpenForms();
    if (forms.empty() || forms.front()->Window() == nullptr) return nullptr;
    return forms.front();
}
}  // namespace

void RegisterHostClasses(std::weak_ptr<automation::Dispatch> context, ContextAnswer answer) {
    auto& registry = automation::ClassRegistry::Instance();
    registry.Register(agent::kZedraProgID, [] { return std::make_shared<ZedraObject>(); });
    registry.Register(agent::kContextServerProgID, [context, answer] {
        return std::make_shared<ContextServer>([context] { return context.lock(); }, answer);
    });
}

HostSession::HostSession(HostOptions options, std::ostream& trace)
    : m_Options(std::move(options)), m_Trace(trace), m_Machine(SimulatedMachine::Create()) {
    ContextSettings settings;
    settings.process = m_Machine->ProcessValue();
    settings.handle = m_Machine->HandleValue();
    settings.language = m_Options.language;
    settings.informationFile = m_Options.informationFile;
    m_Context = std::make_shared<ContextObject>(*this, settings);
}

HostSession::~HostSession() {
    platform::Form::SetFirstShownObserver(nullptr);
    TerminateAgent();
}

void HostSession::Trace(const std::string& line) {
    if (m_Options.trace) m_Trace << line << std::endl;
}

int HostSession::Run() {
    RegisterHostClasses(m_Context, m_Options.context);
    platform::Form::SetFirstShownObserver([this](platform::Form& form) { OnFormShown(form); });

    bool initialized = false;
    try {
        m_Agent = automation::CreateObject(agent::kRecordMoveProgID);
        Args args{Variant(std::static_pointer_cast<automation::Dispatch>(m_Context)),
                  m_Options.command};
        initialized = automation::CBool(automation::CallMethod(m_Agent, "Initialize", args));
    } catch (const automation::AutomationError& e) {
        m_Trace << "jantrel-host: the agent cannot be started: " << e.Description() << std::endl;
    }
    Trace(std::string("initialize ") + BoolText(initialized));
    if (!initialized && !m_Options.trace && !m_sLastMonitor.empty()) {
        // The trace is off: say why, as the agent reported it.
        m_Trace << "jantrel-host: the agent cannot be started: " << m_sLastMonitor << std::endl;
    }
    if (!initialized) {
        TerminateAgent();
        return status::InitializeFailed;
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
        platform::PostToLoop([this] { End(status::Misfit); });
        return id;
    }
    if (o.now) {
        // The host calls back into the agent before CommandPost returns the identifier.
        Apply(id, kind, o);
        return id;
    }
    // The command ends from the loop, after CommandPost has returned.
    platform::PostToLoop([this, id, kind, o] { Apply(id, kind, o); });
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
            Args args{id};
            automation::CallMethod(m_Agent, "CommandComplete", args);
            break;
        }
        case Outcome::Kind::OperatorCancel:
        case Outcome::Kind::OperatorClose: {
            // The operator clicks Cancel or the close box, as a person does.
            if (const auto window = AgentWindow()) {
                if (outcome.kind == Outcome::Kind::OperatorCancel) {
                    platform::MouseClick(*window->CancelButton());
                } else {
                    platform::PressCloseBox(*window->Window());
                }
            } else {
                automation::PutProperty(m_Agent, "Cancel", true);
            }
            break;
        }
        case Outcome::Kind::HostCancel:
            automation::PutProperty(m_Agent, "Cancel", true);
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
        platform::PostToLoop([this] {
            if (const auto window = AgentWindow())
                SaveScreenshot(*window->Window(), "agent-window-disabled.png");
        });
    }
}

void HostSession::OnAgentComplete(bool value) {
    Trace(std::string("agent-complete ") + BoolText(value));
    if (m_bDone) return;
    const int exitStatus = value ? status::CompletedTrue : status::CompletedFalse;
    // Terminate once the agent's call has returned to the loop.
    platform::PostToLoop([this, exitStatus] { End(exitStatus); });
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
    if (const auto window = AgentWindow())
        platform::MouseClick(*window->PictureButton(absolute ? 0 : 1));
}

void HostSession::PressHelp() {
    if (const auto window = AgentWindow()) platform::MouseClick(*window->HelpButton());
}

void HostSession::OnFormShown(platform::Form& form) {
    if (const auto window = AgentWindow(); window && window->Window() == &form) {
        SaveScreenshot(form, "agent-window.png");
        return;
    }
    ui::frmMessageBox* box = modMessageBox::CurrentMessageBox();
    if (box == nullptr || box->Window() != &form) return;
    const auto* label = dynamic_cast<const platform::Label*>(form.FindControl("lblMsg"));
    const std::string text = label ? label->Caption() : std::string();
    Trace("message-box " + form.Caption() + "|" + text);
    ShowMessage(form.Caption() + ": " + text);
    SaveScreenshot(form, "message-box.png");
    if (m_Options.pressMessageBoxes) {
        // Once the box waits for its answer: the operator presses Enter.
        platform::PostToLoop([] {
            if (ui::frmMessageBox* shown = modMessageBox::CurrentMessageBox();
                shown && shown->Window())
                platform::PressKey(*shown->Window(), platform::Key::Enter);
        });
    }
}

void HostSession::SaveScreenshot(const platform::Form& form, const std::string& name) {
    if (m_Options.screenshotFolder.empty()) return;
    const std::string path = m_Options.screenshotFolder + "/" + name;
    if (std::string problem; !platform::SaveFormImage(form, path, &problem))
        m_ScreenshotProblems.push_back("'" + path + "': " + problem);
}

void HostSession::ShowMessage(const std::string& text) {
    if (!m_Options.trace) m_Trace << text << std::endl;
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
    automation::IgnoreAutomationErrors([this] {
        Args none;
        automation::CallMethod(m_Agent, "Terminate", none);
    });
}

}  // namespace host
