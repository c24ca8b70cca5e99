#pragma once

#include <functional>

// The signals that ask the process to end: SIGTERM, SIGHUP (its terminal has closed) and
// SIGINT (Ctrl+C).
namespace platform {

// From now on, such signals call `handler` from the event loop (never from the signal's own
// context), and end any wait in the loop so that it runs at once. It gets the first signal's
// number, and `repeated`: false for the first signal, true once a second one has come. It runs
// once for the first signal and once more for a second one (a single time, repeated, when both
// came before the loop took the first); later signals change nothing. The signals never end the
// process themselves: the handler decides how it ends. Call it once the event loop's
// application object exists; a later call replaces the handler.
void OnTerminationSignal(std::function<void(int signalNumber, bool repeated)> handler);

// The number of the first such signal received since OnTerminationSignal, 0 when none came.
int TerminationSignalReceived();

// The exit status of a process that ends on a signal: 128 + its number.
inline constexpr int kSignalStatusBase = 128;

}  // namespace platform
