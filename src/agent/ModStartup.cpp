/*
 * Main does nothing. RegisterAgentClasses binds each of the two ProgIDs to a factory, and
 * RecordMove is built through its Create so that a shared_ptr owns it.
 */
#include "agent/ModStartup.h"

#include "agent/Application.h"
#include "agent/HostNames.h"
#include "agent/RecordMove.h"

namespace agent {

void ModStartup::Main() {}

void RegisterAgentClasses(automation::ClassRegistry& registry) {
    registry.Register(kRecordMoveProgID, [] { return RecordMove::Create(); });
    registry.Register(kApplicationProgID, [] { return std::make_shared<Application>(); });
}

}  // namespace agent
