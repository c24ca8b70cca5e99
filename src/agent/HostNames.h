#pragma once

#include "ui/ContextServerNames.h"

// Names by which the agent and its host reach each other's classes.
namespace agent {

inline constexpr const char* kRecordMoveProgID = "Jantrel.RecordMove";
inline constexpr const char* kApplicationProgID = "Jantrel.Application";
inline constexpr const char* kZedraProgID = "ZedraCoreData.ZedraCoreData";
inline constexpr const char* kContextServerProgID = ui::kContextServerProgID;

// The source of errors that the agent's own code raises.
inline constexpr const char* kProjectName = "Jantrel";

// The instruction record's element 0, and the event type of a failed initialisation.
inline constexpr const char* kInstructionKind = "2";
inline constexpr int kMonitorEventType = 9;

}  // namespace agent
