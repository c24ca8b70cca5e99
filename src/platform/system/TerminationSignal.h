#pragma once

#include <functional>

// The signals that ask the process to end: SIGTERM, SIGHUP (its terminal has closed) and
// SIGINT (Ctrl+C).
namespace platform {

// From now on, the first such signal calls `handler` with the signal's number from the event
// loop (never from the signal's own context), and ends any wait in the loop so that the
// handler runs at once. A second signal, while the handler's work is still going on, ends the
// process at once with status 128 + the first signal's number. Call it once the event loop's
// application object exists; a later call replaces the handler.
void OnTerminationSignal(std::function<void(int signalNumber)> handler);

// The number of the first such signal received since OnTerminationSignal, 0 when none came.
int TerminationSignalReceived();

// The exit status of a process that ends on a signal: 128 + its number.
inline constexpr int kSignalStatusBase = 128;

}  // namespace platform
