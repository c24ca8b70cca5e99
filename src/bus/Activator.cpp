#include "automation/ClassRegistry.h"
#include "bus/Bus.h"

namespace bus {

void InstallActivator() {
    automation::SetLocalServerActivator(
        [](const std::string& progID, const std::string&) { return CreateRemoteObject(progID); });
}

}  // namespace bus
