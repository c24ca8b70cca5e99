#include "host/ContextServer.h"

#include "automation/Conversions.h"

namespace host {

using automation::Args;
using automation::Variant;

automation::ObjectRef ContextServer::GetContext(const std::string& name) const {
    if (automation::NamesEqual(name, "Pelmara\\Online") && m_OnlineContext)
        return m_OnlineContext();
    return nullptr;
}

Variant ContextServer::invoke(std::string_view member, automation::Kind kind, Args& args) {
    static const automation::MemberTable<ContextServer> members = {
        {"GetContext",
         {[](ContextServer& s, Args& a) {
              automation::CheckArgCount(a, 1);
              return Variant(s.GetContext(automation::CStr(automation::RequiredArg(a, 0))));
          },
          nullptr}},
    };
    return members.Dispatch(*this, member, kind, args);
}

}  // namespace host
