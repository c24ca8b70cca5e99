#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "bus/Bus.h"

namespace bus {

void InitClient(const ClientSettings&) {
    automation::RaiseError(automation::err::CannotCreateObject);
}
automation::ObjectRef CreateRemoteObject(const std::string&) {
    automation::RaiseError(automation::err::CannotCreateObject);
}
automation::ObjectRef GetProcessService(const automation::ObjectRef&, const std::string&) {
    automation::RaiseError(automation::err::MemberNotSupported);
}
bool IsRemote(const automation::ObjectRef&) {
    return false;
}
void WatchServer(const automation::ObjectRef&, std::function<void()>) {}
void InstallActivator() {}

}  // namespace bus
