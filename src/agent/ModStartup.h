#pragma once

#include "automation/ClassRegistry.h"

namespace agent {

namespace ModStartup {
// The component's start-up procedure: all work begins with the host's calls.
void Main();
}  // namespace ModStartup

// Makes Jantrel.RecordMove and Jantrel.Application creatable through the registry.
void RegisterAgentClasses(automation::ClassRegistry& registry);

}  // namespace agent
