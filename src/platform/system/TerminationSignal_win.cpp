#include "platform/system/TerminationSignal.h"

#include <windows.h>

#include <atomic>

#include "platform/system/Events.h"
#include "platform/system/TerminationSignalForTesting_win.h"

namespace platform {

namespace {

// The console's events as the signals of the same meaning, by their POSIX numbers, so that the
// exit statuses (128 + N) are those of Linux:
//   CTRL_C_EVENT (Ctrl+C)                          SIGINT  2  -> 130
//   CTRL_BREAK_EVENT (Ctrl+Break, or another program's request to end the process group,
//     which GenerateConsoleCtrlEvent sends)        SIGTERM 15 -> 143
//   CTRL_CLOSE_EVENT (the console window closed: its terminal has gone)
//                                                  SIGHUP  1  -> 129
//   CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT (the session or the system ends)
//                                                  SIGTERM 15 -> 143
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

// The handler hears of the first signal and of a second one; more are not counted.
constexpr int kCountedSignals = 2;

std::atomic<int> g_Received{0};
std::atomic<int> g_Count{0};

struct Watch {
    std::function<void(int, bool)> handler;
    bool installed = false;
    // How many signals the handler has been told of: 0, 1 or kCountedSignals.
    int told = 0;
};

Watch& TheWatch() {
    // Lives as long as the process: an event may come while static objects go.
    static Watch* watch = new Watch();
    return *watch;
}

// Runs in the loop's thread, as posted work: the handler may wait in the loop (for the agent,
// say), and a later event's work runs there.
void Deliver() {
    Watch& watch = TheWatch();
    const int count = g_Count.load();
    if (count <= watch.told) return;
    watch.told = count;
    if (!watch.handler) return;
    const auto handler = watch.handler;
    handler(g_Received.load(), count > 1);
}

int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return kSigInt;
        case CTRL_CLOSE_EVENT:
            return kSigHup;
        case CTRL_BREAK_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return kSigTerm;
        default:
            return 0;
    }
}

// The system calls it in a thread of its own for each event: it records the event, posts its
// delivery to the loop (which wakes any wait there) and returns. After the events that end
// the session or close the console the system ends the process as soon as the handler
// returns: that thread waits, so that the loop ends the process as the handler decides.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int signalNumber = SignalOf(event);
    if (signalNumber == 0) return FALSE;
    int none = 0;
    g_Received.compare_exchange_strong(none, signalNumber);
    int count = g_Count.load();
    while (count < kCountedSignals && !g_Count.compare_exchange_weak(count, count + 1)) {
    }
    PostToLoop(&Deliver);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void OnTerminationSignal(std::function<void(int, bool)> handler) {
    Watch& watch = TheWatch();
    watch.handler = std::move(handler);
    if (watch.installed) return;
    watch.installed = true;
    // Ctrl+C reaches the handler also when the process was started with it ignored (as a
    // POSIX handler replaces an inherited "ignore").
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

int TerminationSignalReceived() {
    return g_Received.load();
}

int SignalOfConsoleEventForTesting(uint32_t event) {
    return SignalOf(event);
}

bool RaiseConsoleEventForTesting(uint32_t event) {
    struct Call {
        DWORD event;
        BOOL taken;
    } call = {event, FALSE};
    const HANDLE thread = ::CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            auto* c = static_cast<Call*>(parameter);
            c->taken = OnConsoleEvent(c->event);
            return 0;
        },
        &call, 0, nullptr);
    if (thread == nullptr) return false;
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    return call.taken != FALSE;
}

}  // namespace platform
