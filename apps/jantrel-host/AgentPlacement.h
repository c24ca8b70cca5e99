#pragma once

#include <string>

#include "host/AgentLink.h"

namespace hostapp {

// How the host reaches its agent, as the class registration says: when Jantrel.RecordMove is
// registered with a local server, in the agent's own process, started by the session bus (the
// host's context server and machine-language classes are offered to it there); otherwise, or
// with `inProcess`, the agent linked into the host. When the registration names a server but
// the bus cannot be reached, creating the agent raises error 429 with the reason: the session
// then fails as any agent that cannot be started does, never falls back to the linked one.
// `folder` is the host's working folder, which the agent's process works in too.
host::AgentLink PrepareAgentLink(bool inProcess, const std::string& folder);

// A link whose agent cannot be created (error 429 with the reason `why`), as when the host's
// working folder cannot be told.
host::AgentLink FailingAgentLink(const std::string& why);

// A file name made absolute against `folder`, as bytes; an absolute one stays as it is.
std::string AbsolutePath(const std::string& path, const std::string& folder);

}  // namespace hostapp
