/*
 * Routes automation's local-server classes to the bus, so each such object is created through
 * CreateRemoteObject in its own server process.
 */
#include "automation/ClassRegistry.h"
#include "bus/Bus.h"

namespace bus {

void InstallActivator() {
    automation::SetLocalServerActivator([](const std::string& progID, const std::string& server) {
        return CreateRemoteObject(progID, server);
    });
}

}  // namespace bus
