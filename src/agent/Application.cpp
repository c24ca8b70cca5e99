/*
 * Exposes two empty members, Initialize and Terminate, to late-bound callers. Both invoke and
 * MemberNames read one member table, which is built the first time it is needed.
 */
#include "agent/Application.h"

namespace agent {

using automation::Args;
using automation::Variant;

// Function-local static: the table is built once, on the first call, and every Application shares
// it.
const automation::MemberTable<Application>& Application::Members() {
    static const automation::MemberTable<Application> members = {
        {"Initialize", automation::NoArgs<Application>(&Application::Initialize)},
        {"Terminate", automation::NoArgs<Application>(&Application::Terminate)},
    };
    return members;
}

Variant Application::invoke(std::string_view member, automation::Kind kind, Args& args) {
    return Members().Dispatch(*this, member, kind, args);
}

std::vector<std::string> Application::MemberNames() const {
    return Members().Names();
}

}  // namespace agent
