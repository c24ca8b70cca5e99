#pragma once

#include <cstdint>

// A seam for the tests of the Windows build only: production code never calls it.
namespace platform {

// Hands a console event (CTRL_C_EVENT, CTRL_BREAK_EVENT, ...) to the process's console handler
// in a thread of its own, as the system does, and returns once the handler has returned; true
// when the handler took the event. A console event cannot be sent to a process whose standard
// handles are files (GenerateConsoleCtrlEvent needs a console), as the tests' are under Wine.
// Not for the events after which the handler waits for the process to end (closing the console,
// log-off, shut-down).
bool RaiseConsoleEventForTesting(uint32_t event);

// The signal number that a console event stands for; 0 for an event that is none of them.
int SignalOfConsoleEventForTesting(uint32_t event);

}  // namespace platform
