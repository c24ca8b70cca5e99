// The agent's placement on Windows: linked into the host. An agent in its own process is
// started by the COM runtime, which this build does not have yet: a registration that names a
// local server is an agent that cannot be started, never a silent fall-back to the linked one.
#include "AgentPlacement.h"

#include "agent/HostNames.h"
#include "automation/ClassRegistry.h"

namespace hostapp {

host::AgentLink PrepareAgentLink(bool inProcess, const std::string& /*folder*/) {
    if (inProcess) {
        automation::SetActivationPolicy(automation::ActivationPolicy::LinkedOnly);
        return host::InProcessAgentLink();
    }
    const std::string server = automation::RegisteredLocalServer(agent::kRecordMoveProgID);
    if (server.empty()) return host::InProcessAgentLink();
    return FailingAgentLink("it is registered with the local server '" + server +
                            "', and out-of-process agents need the COM server, which this "
                            "build does not have");
}

}  // namespace hostapp
