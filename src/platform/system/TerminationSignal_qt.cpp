#include "platform/system/TerminationSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/system/Events.h"

namespace platform {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler hears of the first signal and of a second one; more are not counted.
constexpr int kCountedSignals = 2;

// The self-pipe: the signal's context writes one byte, the loop reads it.
int g_Pipe[2] = {-1, -1};
// Signals sent to the process may run their handlers in two of its threads at once: the first
// number and the count change atomically (lock-free atomics may be used in a handler).
std::atomic<int> g_Received{0};
std::atomic<int> g_Count{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Runs with the three signals blocked in its thread, so that none interrupts it there.
void OnSignal(int signalNumber) {
    int none = 0;
    g_Received.compare_exchange_strong(none, signalNumber);
    int count = g_Count.load();
    while (count < kCountedSignals && !g_Count.compare_exchange_weak(count, count + 1)) {
    }
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    // A full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t written = ::write(g_Pipe[1], &byte, 1);
    errno = saved;
}

struct Watch {
    std::function<void(int, bool)> handler;
    std::unique_ptr<QSocketNotifier> notifier;
    // How many signals the handler has been told of: 0, 1 or kCountedSignals.
    int told = 0;
};

Watch& TheWatch() {
    // Lives as long as the process: a signal may come while static objects go.
    static Watch* watch = new Watch();
    return *watch;
}

void Deliver() {
    char bytes[16];
    while (::read(g_Pipe[0], bytes, sizeof bytes) > 0) {
    }
    Watch& watch = TheWatch();
    const int count = g_Count.load();
    if (count <= watch.told) return;
    watch.told = count;
    if (!watch.handler) return;
    // The handler runs as work of its own in the loop, not inside the notifier's activation:
    // it may wait in the loop (for the agent, say), and a later signal must reach it there.
    PostToLoop([handler = watch.handler, first = g_Received.load(), repeated = count > 1] {
        handler(first, repeated);
    });
}

bool MakePipe() {
    if (g_Pipe[0] >= 0) return true;
    if (::pipe2(g_Pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    return true;
}

}  // namespace

void OnTerminationSignal(std::function<void(int, bool)> handler) {
    Watch& watch = TheWatch();
    watch.handler = std::move(handler);
    if (watch.notifier) return;
    if (!MakePipe()) return;
    watch.notifier = std::make_unique<QSocketNotifier>(g_Pipe[0], QSocketNotifier::Read);
    QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, [] { Deliver(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals) sigaddset(&action.sa_mask, signalNumber);
    // Reads and writes that the signal interrupts go on.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

int TerminationSignalReceived() {
    return g_Received.load();
}

}  // namespace platform
