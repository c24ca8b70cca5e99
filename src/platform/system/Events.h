#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// The process's one event loop: every object, window and incoming call runs on its thread.
namespace platform {

// Owns the process's application object. Make one in main() before any other platform call.
class EventLoopApp {
  public:
    // withWindows: the application can show windows (otherwise a console event loop).
    EventLoopApp(int& argc, char** argv, bool withWindows = false);
    ~EventLoopApp();
    EventLoopApp(const EventLoopApp&) = delete;
    EventLoopApp& operator=(const EventLoopApp&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// Processes the events that are pending now, without waiting.
void DoEvents();

// Blocks until at least one event has been processed, or until timeoutMs have passed
// (a negative timeout waits without limit). Never spins: the thread sleeps in the loop.
void WaitForEvents(int timeoutMs = -1);

// Runs work from the loop, after the caller has returned to it.
void PostToLoop(std::function<void()> work);
void PostToLoopAfter(int delayMs, std::function<void()> work);

// Milliseconds since an arbitrary start, wrapping at 2^32; differences of two readings
// (later - earlier, unsigned) survive the wrap-around.
uint32_t GetTickCount();

}  // namespace platform
