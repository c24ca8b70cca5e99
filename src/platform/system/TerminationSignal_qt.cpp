#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/system/TerminationSignal.h"

namespace platform {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGHUP, SIGINT};

// The self-pipe: the signal's context writes one byte, the loop reads it.
int g_Pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_Received = 0;

void OnSignal(int signalNumber) {
    if (g_Received != 0) {
        // The host is already ending on the first signal: a second one ends it now.
        ::_exit(kSignalStatusBase + g_Received);
    }
    g_Received = signalNumber;
    const int saved = errno;
    const char byte = static_cast<char>(signalNumber);
    // A full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t written = ::write(g_Pipe[1], &byte, 1);
    errno = saved;
}

struct Watch {
    std::function<void(int)> handler;
    std::unique_ptr<QSocketNotifier> notifier;
    bool delivered = false;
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
    if (watch.delivered || g_Received == 0) return;
    watch.delivered = true;
    if (watch.handler) {
        const auto handler = watch.handler;
        handler(g_Received);
    }
}

bool MakePipe() {
    if (g_Pipe[0] >= 0) return true;
    if (::pipe2(g_Pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    return true;
}

}  // namespace

void OnTerminationSignal(std::function<void(int)> handler) {
    Watch& watch = TheWatch();
    watch.handler = std::move(handler);
    if (watch.notifier) return;
    if (!MakePipe()) return;
    watch.notifier = std::make_unique<QSocketNotifier>(g_Pipe[0], QSocketNotifier::Read);
    QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, [] { Deliver(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes that the signal interrupts go on.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

int TerminationSignalReceived() {
    return g_Received;
}

}  // namespace platform
