/*
 * Answers the agent's question of whether a host context exists. ParseContextAnswer turns the
 * configured text into a mode. GetContext hands out the session's context only under the single
 * name that the mode allows. The member table exposes GetContext as its one member, and invoke and
 * MemberNames both go through it.
 */
#include "host/ContextServer.h"

#include "automation/Conversions.h"
#include "ui/ContextServerNames.h"

namespace host {

using automation::Args;
using automation::Variant;

// Matching is exact and case-sensitive: "Online" gives nothing.
std::optional<ContextAnswer> ParseContextAnswer(std::string_view text) {
    if (text == "online") return ContextAnswer::Online;
    if (text == "offline") return ContextAnswer::Offline;
    if (text == "none") return ContextAnswer::None;
    return std::nullopt;
}

automation::ObjectRef ContextServer::GetContext(const std::string& name) const {
    // The provider is called afresh on each matching request, so the result reflects the session
    // at that moment.
    if (!m_Context) return nullptr;
    switch (m_Answer) {
        case ContextAnswer::Online:
            // In Online mode the offline name gets nullptr, and in Offline mode the online name
            // does.
            if (automation::NamesEqual(name, ui::kOnlineContextName)) return m_Context();
            break;
        case ContextAnswer::Offline:
            if (automation::NamesEqual(name, ui::kOfflineContextName)) return m_Context();
            break;
        case ContextAnswer::None:
            break;
    }
    return nullptr;
}

const automation::MemberTable<ContextServer>& ContextServer::Members() {
    static const automation::MemberTable<ContextServer> members = {
        {"GetContext",
         {[](ContextServer& s, Args& a) {
              automation::CheckArgCount(a, 1);
              return Variant(s.GetContext(automation::CStr(automation::RequiredArg(a, 0))));
          },
          nullptr}},
    };
    return members;
}

Variant ContextServer::invoke(std::string_view member, automation::Kind kind, Args& args) {
    return Members().Dispatch(*this, member, kind, args);
}

std::vector<std::string> ContextServer::MemberNames() const {
    return Members().Names();
}

}  // namespace host
