#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "automation/Dispatch.h"

namespace host {

// Which contexts the context server reports: the session's context as the online one (a host
// connected to its machine), as the offline one, or none at all.
enum class ContextAnswer { Online, Offline, None };

// "online", "offline" or "none"; nothing for any other text.
std::optional<ContextAnswer> ParseContextAnswer(std::string_view text);

// The context server (Kestrovane.Application): tells whether a host context exists.
class ContextServer : public automation::Dispatch {
  public:
    // context gives the context of a running session, or nothing when none runs; answer says
    // under which name, if any, it is reported.
    explicit ContextServer(std::function<automation::ObjectRef()> context,
                           ContextAnswer answer = ContextAnswer::Online)
        : m_Context(std::move(context)), m_Answer(answer) {}

    automation::ObjectRef GetContext(const std::string& name) const;

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;

  private:
    static const automation::MemberTable<ContextServer>& Members();
    std::function<automation::ObjectRef()> m_Context;
    ContextAnswer m_Answer;
};

}  // namespace host
