#pragma once

#include <functional>
#include <string>

#include "automation/Variant.h"

namespace host {

// How the host reaches its agent: in this process, or in the agent's own process.
struct AgentLink {
    // Creates the agent's RecordMove object.
    std::function<automation::ObjectRef()> create;
    // The UI-automation object (members of ui::UiAutomation) of the process that runs `agent`.
    std::function<automation::ObjectRef(const automation::ObjectRef& agent)> windows;
    // Calls `lost` once from the loop when the process that runs `agent` has ended; may be
    // empty (in this process it cannot end on its own).
    std::function<void(const automation::ObjectRef& agent, std::function<void()> lost)> watch;
    // Once the agent is lost: how, when it is not that its process ended (the connection to
    // the process was lost, and whether the process still runs); empty otherwise. May be empty.
    std::function<std::string(const automation::ObjectRef& agent)> describeLoss;
    // Ends every call to the agent's process that waits for its reply now (it raises error
    // 462); may be empty (in this process no call waits apart from the loop).
    std::function<void()> abandonCalls;
};

// automation::CreateObject(agent::kRecordMoveProgID), a ui::UiAutomation of this process, no
// watch.
AgentLink InProcessAgentLink();

}  // namespace host
