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
// The dispatch interfaces of the classes in the type library, one per class.
inline constexpr const char* kRecordMoveInterfaceId = "{54D2C0C4-29B5-41CB-8C6D-BB6E3C06BA85}";
inline constexpr const char* kApplicationInterfaceId = "{7EC69EE9-D379-4A6B-A979-AEA6209BEAE8}";

// The classes that the agent's server offers, each with its class identifier, its dispatch
// interface's identifier and its name in the type library.
struct AgentClass {
    const char* progID;
    const char* classId;
    const char* interfaceId;
    const char* typeName;
};
inline constexpr AgentClass kAgentClasses[] = {
    {kRecordMoveProgID, kRecordMoveClassId, kRecordMoveInterfaceId, "RecordMove"},
    {kApplicationProgID, kApplicationClassId, kApplicationInterfaceId, "Application"},
};

}  // namespace agent
