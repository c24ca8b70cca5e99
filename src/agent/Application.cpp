#include "agent/Application.h"

namespace agent {

using automation::Args;
using automation::Variant;

Variant Application::invoke(std::string_view member, automation::Kind kind, Args& args) {
    static const automation::MemberTable<Application> members = {
        {"Initialize",
         {[](Application& s, Args& a) {
              automation::CheckArgCount(a, 0);
              s.Initialize();
              return Variant();
          },
          nullptr}},
        {"Terminate",
         {[](Application& s, Args& a) {
              automation::CheckArgCount(a, 0);
              s.Terminate();
              return Variant();
          },
          nullptr}},
    };
    return members.Dispatch(*this, member, kind, args);
}

}  // namespace agent
