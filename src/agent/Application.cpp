#include "agent/Application.h"

namespace agent {

using automation::Args;
using automation::Variant;

Variant Application::invoke(std::string_view member, automation::Kind kind, Args& args) {
    static const automation::MemberTable<Application> members = {
        {"Initialize", automation::NoArgs<Application>(&Application::Initialize)},
        {"Terminate", automation::NoArgs<Application>(&Application::Terminate)},
    };
    return members.Dispatch(*this, member, kind, args);
}

}  // namespace agent
