#pragma once

#include "agent/HostNames.h"

// The fixed identifiers under which the agent's classes and their type library are registered
// (HKEY_CLASSES_ROOT\CLSID\..., HKEY_CLASSES_ROOT\TypeLib\...). They never change: a registration
// written by one build is found and removed by any other.
namespace agent {

inline constexpr const char* kRecordMoveClassId = "{86F0DC93-BFCC-40DF-A56E-1FECB785FDCB}";
inline constexpr const char* kApplicationClassId = "{417CE64E-A4AE-4584-AB00-EFC5D6B34923}";

inline constexpr const char* kTypeLibraryId = "{72DCC59E-CDD1-4301-B944-1A5ABEE4DD0E}";
inline constexpr const char* kTypeLibraryVersion = "1.0";
inline constexpr const char* kTypeLibraryName = kProjectName;

// The classes that the agent's server offers, each with its class identifier.
struct AgentClass {
    const char* progID;
    const char* classId;
};
inline constexpr AgentClass kAgentClasses[] = {
    {kRecordMoveProgID, kRecordMoveClassId},
    {kApplicationProgID, kApplicationClassId},
};

}  // namespace agent
