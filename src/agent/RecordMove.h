#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/Dispatch.h"

namespace automation {
class AutomationError;
}
namespace window {
class FormMain;
}

namespace agent {

// The class through which the host drives the agent (interface _RecordMove).
class RecordMove : public automation::Dispatch, public std::enable_shared_from_this<RecordMove> {
  public:
    static std::shared_ptr<RecordMove> Create();
    ~RecordMove() override;

    // How long a new command waits for the previous one to be reported complete.
    static constexpr uint32_t kBusyWaitLimitMs = 5000;

    // _RecordMove, in slot order.
    void ShowSelf();
    bool Initialize(const automation::ObjectRef& obj, const std::string& sCmd);
    void Terminate();
    void PostEnable();
    void PostDisable();
    void CommandComplete(int32_t lID);
    std::string Name() const;
    void InternalPostPriority(const automation::Variant& v);
    automation::ObjectRef Context() const { return m_Context; }
    automation::ObjectRef Zedra() const { return m_Zedra; }
    bool InternalSendCommand(const automation::Variant& v);
    automation::Variant MachineProperty(const std::string& sProp);
    void MainThread();
    bool Cancel() const { return m_bCancel; }
    void SetCancel(bool bCancel) { m_bCancel = bCancel; }

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;
    std::vector<automation::PropertyInfo> Properties() const override;

    // State that the host's calls and the window share with a waiting call.
    bool IsBusy() const { return m_bBusy; }
    bool IsTerminating() const { return m_bTerminating; }
    bool IsMoveMode() const { return m_bMoveMode; }
    int32_t CommandID() const { return m_lCommandID; }
    std::shared_ptr<window::FormMain> Window() const { return m_Window; }

  private:
    static const automation::MemberTable<RecordMove>& Members();
    RecordMove() = default;

    void PostAccumulator(const automation::Variant& v);
    void PostAgentComplete(bool b);
    void PostMonitorEvent(int32_t lNumber, const std::string& sText,
                          const std::string& sDescription);
    void ReleaseObjects();
    bool Guarded() const { return m_bTerminating || !m_Context; }
    // The source an error is reported with; the agent's own errors carry the project name.
    static std::string ErrorSource(const automation::AutomationError& e);

    // The recording loop's run; returns the value for AgentComplete.
    bool RecordPositions();
    std::string NextPointInstruction();

    automation::ObjectRef m_Context;
    automation::ObjectRef m_Zedra;
    std::shared_ptr<window::FormMain> m_Window;
    bool m_bMoveMode = false;
    bool m_bCancel = false;
    bool m_bBusy = false;
    bool m_bTerminating = false;
    int32_t m_lCommandID = 0;
};

}  // namespace agent
