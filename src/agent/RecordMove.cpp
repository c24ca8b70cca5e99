/*
 * Holds the host's context object, a Zedra object and the window, and serves the host's late-bound
 * calls through a static member table. Initialize must come first: it fills those references,
 * which the Post methods and InternalSendCommand then use. InternalSendCommand posts one command
 * and pumps events until CommandComplete clears m_bBusy, or until Cancel or Terminate changes the
 * flags that it polls. Terminate and failed initialisation release all three references through
 * ReleaseObjects, after which Guarded makes the Post methods do nothing.
 */
#include "agent/RecordMove.h"

#include "agent/HostNames.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "automation/IgnoreErrors.h"
#include "automation/VariantArray.h"
#include "platform/forms/Screen.h"
#include "platform/system/Events.h"
#include "platform/system/Text.h"
#include "strings/modStringRes.h"
#include "window/FormMain.h"

namespace agent {

using automation::Args;
using automation::AutomationError;
using automation::Variant;

// The constructor is private, so every instance is owned by a shared_ptr. Initialize depends on
// this, because it calls shared_from_this.
std::shared_ptr<RecordMove> RecordMove::Create() {
    return std::shared_ptr<RecordMove>(new RecordMove);
}

RecordMove::~RecordMove() = default;

// Does nothing until Initialize has created the window. A window error is swallowed rather than
// passed back to the host.
void RecordMove::ShowSelf() {
    automation::IgnoreAutomationErrors([this] {
        if (m_Window) m_Window->Show();
    });
}

// An error raised with no source, as RaiseError does by default, is reported under the project
// name.
std::string RecordMove::ErrorSource(const AutomationError& e) {
    return e.Source().empty() ? kProjectName : e.Source();
}

namespace {
// Shows the hourglass pointer while it lives.
struct BusyPointer {
    // Because the pointer is restored in the destructor, it goes back to default on every exit
    // from Initialize, including return false and a thrown error.
    BusyPointer() { platform::SetMousePointer(platform::MousePointer::ArrowHourglass); }
    ~BusyPointer() { platform::SetMousePointer(platform::MousePointer::Default); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
}  // namespace

// Order matters here. The context is stored first because every later step reads from it, and
// Zedra must initialise before the strings and window are set up. When Zedra or the window
// refuses, the method returns false without releasing the context or Zedra; only the window is
// dropped. Exceptions other than AutomationError are not caught here.
bool RecordMove::Initialize(const automation::ObjectRef& obj, const std::string& sCmd) {
    const BusyPointer busy;
    try {
        m_Context = obj;
        m_Zedra = automation::CreateObject(kZedraProgID);

        Args zedraArgs{automation::GetProperty(m_Context, "CommonDataProcess"),
                       automation::GetProperty(m_Context, "CommonDataHandle")};
        if (!automation::CBool(automation::CallMethod(m_Zedra, "Initialize", zedraArgs))) {
            return false;
        }

        modStringRes::InitStringRes();
        int32_t lLanguage = automation::CLng(automation::GetProperty(m_Context, "Language"));
        modStringRes::SetResLanguage(lLanguage);

        // The search ignores case. For example, "seek" or "Seek" selects seek mode, and any text
        // without SEEK selects move mode.
        m_bMoveMode = platform::ToUpper(sCmd).find("SEEK") == std::string::npos;

        m_Window = window::FormMain::Create();
        const int32_t lWindowLanguage =
            automation::CLng(automation::GetProperty(m_Context, "Language"));
        if (!m_Window->Initialize(shared_from_this(), m_bMoveMode, lWindowLanguage)) {
            m_Window.reset();
            return false;
        }
        return true;
    } catch (const AutomationError& e) {
        // The error is reported before the release, because the report itself is a call on
        // m_Context.
        PostMonitorEvent(e.Number(), "RecordMove.Initialize (" + ErrorSource(e) + ")",
                         e.Description());
        ReleaseObjects();
        return false;
    }
}

void RecordMove::Terminate() {
    // The flag is set before the release. A waiting InternalSendCommand sees it after DoEvents
    // returns, and then leaves without touching the released context.
    m_bTerminating = true;
    ReleaseObjects();
}

void RecordMove::PostEnable() {
    automation::IgnoreAutomationErrors([this] {
        if (m_Window) m_Window->PostEnable();
    });
}

void RecordMove::PostDisable() {
    automation::IgnoreAutomationErrors([this] {
        if (m_Window) m_Window->PostDisable();
    });
}

void RecordMove::CommandComplete(int32_t /*lID*/) {
    // Any identifier ends the current wait: the protocol has one command at a time.
    m_bBusy = false;
}

std::string RecordMove::Name() const {
    return kProjectName;
}

void RecordMove::InternalPostPriority(const Variant& v) {
    // After Terminate, or before a successful Initialize, the call is silently dropped.
    if (Guarded()) return;
    Args args{v};
    automation::CallMethod(m_Context, "CommandPostPriority", args);
}

bool RecordMove::InternalSendCommand(const Variant& v) {
    if (m_bTerminating) return false;
    // Clearing here keeps a Cancel left over from an earlier command from aborting this one.
    m_bCancel = false;

    // One command at a time: wait for the host to report the previous one, for a while. Each
    // pass processes what is pending before it looks at the flags, and only then blocks.
    const uint32_t start = platform::GetTickCount();
    while (m_bBusy) {
        platform::DoEvents();
        // Terminated meanwhile: the context object is gone, so nothing may be posted.
        if (m_bTerminating) return false;
        if (!m_bBusy) break;
        // Unsigned subtraction, so the elapsed time stays correct when the tick count wraps past
        // zero.
        const uint32_t elapsed = platform::GetTickCount() - start;
        if (elapsed > kBusyWaitLimitMs) {
            // On timeout, m_bBusy stays set and no command is posted, so the previous command
            // still holds the slot.
            m_bCancel = true;
            return false;
        }
        // The wait never outlasts the limit by more than a tick. For example, at 4999 ms elapsed
        // it waits at most 2 ms, so the next pass sees 5001 > 5000 and times out.
        platform::WaitForEvents(static_cast<int>(kBusyWaitLimitMs - elapsed + 1));
    }

    // Busy is set before CommandPost. A CommandComplete that arrives during the call can then
    // clear it, and the check after the call sees this.
    m_bBusy = true;
    Args args{v, true, false};
    // The identifier is kept so that a later Cancel can name this command in CommandAbort.
    m_lCommandID = automation::CLng(automation::CallMethod(m_Context, "CommandPost", args));

    // A completion during CommandPost ends the call without processing any event. Otherwise
    // each pass processes the pending events and then looks at the flags before it blocks:
    // a Cancel or Terminate that came during CommandPost, or an operator's Cancel during the
    // wait for a free slot, has no event of its own to wake the wait.
    if (!m_bBusy) return true;
    for (;;) {
        platform::DoEvents();
        if (m_bTerminating) {
            m_bBusy = false;
            return false;
        }
        if (m_bCancel) {
            Args abortArgs{m_lCommandID};
            // After the abort, m_bBusy is left set, so the next command waits until the host
            // reports this one complete.
            automation::CallMethod(m_Context, "CommandAbort", abortArgs);
            return false;
        }
        if (!m_bBusy) return true;
        platform::WaitForEvents();
    }
}

Variant RecordMove::MachineProperty(const std::string& sProp) {
    Args args{sProp};
    return automation::GetProperty(m_Context, "MachineProperty", args);
}

void RecordMove::PostAccumulator(const Variant& v) {
    if (Guarded()) return;
    automation::PutProperty(m_Context, "InstructionAccumulator", v);
}

void RecordMove::PostAgentComplete(bool b) {
    if (Guarded()) return;
    Args args{b};
    automation::CallMethod(m_Context, "AgentComplete", args);
}

void RecordMove::PostMonitorEvent(int32_t lNumber, const std::string& sText,
                                  const std::string& sDescription) {
    automation::IgnoreAutomationErrors([&] {
        // Sending the event may fail without consequence: the error is swallowed, so a failed
        // report never replaces the error being reported.
        automation::VariantArray event(automation::Bounds{0, 3});
        event.At(0) = lNumber;
        event.At(1) = sText;
        event.At(2) = sDescription;
        // The event type is passed as a 16-bit integer.
        Args args{static_cast<int16_t>(kMonitorEventType), Variant(std::move(event))};
        automation::CallMethod(m_Context, "MonitorEventPost", args);
    });
}

void RecordMove::ReleaseObjects() {
    automation::IgnoreAutomationErrors([this] {
        if (m_Window) {
            // The window is detached before its Terminate runs. Calls that re-enter during
            // Terminate, such as ShowSelf or PostEnable, then find no window, and a second
            // ReleaseObjects cannot terminate it twice.
            auto window = std::move(m_Window);
            m_Window.reset();
            window->Terminate();
        }
    });
    // Window errors are swallowed above, so Zedra and the context are always released.
    m_Zedra.reset();
    m_Context.reset();
}

const automation::MemberTable<RecordMove>& RecordMove::Members() {
    using automation::CBool;
    using automation::CheckArgCount;
    using automation::CLng;
    using automation::RequiredArg;
    using Self = RecordMove;
    // Each entry pairs a name with a call or getter and a setter, where nullptr means the member
    // cannot be assigned. Cancel is the only entry with a setter. Every entry checks the argument
    // count before it converts any argument.
    static const automation::MemberTable<RecordMove> members = {
        {"ShowSelf", automation::NoArgs<Self>(&Self::ShowSelf)},
        {"Initialize",
         {[](Self& s, Args& a) {
              // The context and command text arrive as arguments 0 and 1, and are converted to an
              // object and a string before Initialize sees them.
              CheckArgCount(a, 2);
              const automation::ObjectRef obj = automation::CObj(RequiredArg(a, 0));
              const std::string sCmd = automation::CStr(RequiredArg(a, 1));
              return Variant(s.Initialize(obj, sCmd));
          },
          nullptr}},
        {"Terminate", automation::NoArgs<Self>(&Self::Terminate)},
        {"PostEnable", automation::NoArgs<Self>(&Self::PostEnable)},
        {"PostDisable", automation::NoArgs<Self>(&Self::PostDisable)},
        {"CommandComplete",
         {[](Self& s, Args& a) {
              CheckArgCount(a, 1);
              s.CommandComplete(CLng(RequiredArg(a, 0)));
              return Variant();
          },
          nullptr}},
        {"Name", automation::ReadProperty<Self>(&Self::Name)},
        {"InternalPostPriority",
         {[](Self& s, Args& a) {
              CheckArgCount(a, 1);
              s.InternalPostPriority(RequiredArg(a, 0));
              return Variant();
          },
          nullptr}},
        {"Context", automation::ReadProperty<Self>(&Self::Context)},
        {"Zedra", automation::ReadProperty<Self>(&Self::Zedra)},
        {"InternalSendCommand",
         {[](Self& s, Args& a) {
              CheckArgCount(a, 1);
              return Variant(s.InternalSendCommand(RequiredArg(a, 0)));
          },
          nullptr}},
        {"MachineProperty",
         {[](Self& s, Args& a) {
              CheckArgCount(a, 1);
              return s.MachineProperty(automation::CStr(RequiredArg(a, 0)));
          },
          nullptr}},
        {"MainThread", automation::NoArgs<Self>(&Self::MainThread)},
        {"Cancel",
         {[](Self& s, Args& a) {
              CheckArgCount(a, 0);
              return Variant(s.Cancel());
          },
          [](Self& s, Args& a) {
              CheckArgCount(a, 1);
              // Setting Cancel to true makes a waiting InternalSendCommand send CommandAbort on
              // its next pass.
              s.SetCancel(CBool(RequiredArg(a, 0)));
          }}},
    };
    return members;
}

Variant RecordMove::invoke(std::string_view member, automation::Kind kind, Args& args) {
    return Members().Dispatch(*this, member, kind, args);
}

std::vector<std::string> RecordMove::MemberNames() const {
    return Members().Names();
}

std::vector<automation::PropertyInfo> RecordMove::Properties() const {
    return Members().Properties();
}

}  // namespace agent
