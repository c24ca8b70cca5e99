#pragma once

#include <cstdint>
#include <string>

#include "automation/Dispatch.h"

namespace host {

// What the host does with the calls that reach its context object.
class ContextEvents {
  public:
    virtual ~ContextEvents() = default;
    // Starts a command and returns its identifier; may raise an automation error.
    virtual int32_t OnCommandPost(const std::string& command) = 0;
    virtual void OnCommandAbort(int32_t id) = 0;
    virtual void OnInstruction(const std::string& kind, const std::string& text) = 0;
    virtual void OnAgentComplete(bool value) = 0;
    virtual void OnMonitorEvent(int16_t type, const std::string& number, const std::string& label,
                                const std::string& description) = 0;
};

// Settings of one context object.
struct ContextSettings {
    int32_t process = 0;
    int32_t handle = 0;
    int32_t language = 1033;
    std::string informationFile;
};

// The host's context object that the agent receives in Initialize: its command channel,
// its language and its settings.
class ContextObject : public automation::Dispatch {
  public:
    ContextObject(ContextEvents& events, ContextSettings settings)
        : m_Events(events), m_Settings(std::move(settings)) {}

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;
    std::vector<automation::PropertyInfo> Properties() const override;

    static constexpr const char* kErrorSource = "Kestrovane.Context";

  private:
    static const automation::MemberTable<ContextObject>& Members();
    ContextEvents& m_Events;
    ContextSettings m_Settings;
};

}  // namespace host
