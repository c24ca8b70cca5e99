#pragma once

#include "host/AgentLink.h"

namespace hostapp {

// How the host reaches its agent, as the class registration says: when Jantrel.RecordMove is
// registered with a local server, in the agent's own process, started by the session bus (the
// host's context server and machine-language classes are offered to it there); otherwise, or
// with `inProcess`, the agent linked into the host. When the registration names a server but
// the bus cannot be reached, creating the agent raises error 429 with the reason: the session
// then fails as any agent that cannot be started does, never falls back to the linked one.
host::AgentLink PrepareAgentLink(bool inProcess);

}  // namespace hostapp
