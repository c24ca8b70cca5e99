/*
 * Builds the link for an agent in this process; watch, describeLoss and abandonCalls stay empty,
 * and windows ignores the agent.
 */
#include "host/AgentLink.h"

#include <memory>

#include "agent/HostNames.h"
#include "automation/ClassRegistry.h"
#include "ui/UiAutomation.h"

namespace host {

AgentLink InProcessAgentLink() {
    AgentLink link;
    link.create = [] { return automation::CreateObject(agent::kRecordMoveProgID); };
    link.windows = [](const automation::ObjectRef&) -> automation::ObjectRef {
        return std::make_shared<ui::UiAutomation>();
    };
    return link;
}

}  // namespace host
