/*
 * Runs the event loop on Qt. The constructor chooses a window system before the Qt application
 * object exists, and every later call works through that object, so EventLoopApp must be built
 * first. GetTickCount reads the steady clock unless a test has installed a tick source.
 */
#include "platform/system/Events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/forms/Screen.h"
#include "platform/system/EventsForTesting.h"

namespace platform {

namespace {
// The display that the environment named when the window system was left to this process.
std::string& NamedDisplay() {
    static std::string display;
    return display;
}
}  // namespace

struct EventLoopApp::Impl {
    std::unique_ptr<QCoreApplication> app;
};

EventLoopApp::EventLoopApp(int& argc, char** argv, bool withWindows) : m_Impl(new Impl) {
    if (withWindows) {
        // The window system of the display named in the environment, else (no display, or
        // one that cannot be reached) offscreen, where nobody sees the windows.
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        // A platform that the user has set is left alone; only an unset or empty variable is
        // replaced.
        if (chosen == nullptr || *chosen == '\0') {
            std::string systems;
            auto named = [](const char* name) {
                const char* value = std::getenv(name);
                return value != nullptr && *value != '\0';
            };
            if (named("WAYLAND_DISPLAY")) systems += "wayland;";
            if (named("DISPLAY")) systems += "xcb;";
            // Qt tries the list in order, so with both variables set it becomes
            // "wayland;xcb;offscreen", with offscreen always last.
            systems += "offscreen";
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
                const char* display = std::getenv(name);
                // DISPLAY is looked at first and NamedDisplay keeps its first value, so DISPLAY is
                // the one remembered when both are set.
                if (display != nullptr && *display != '\0' && NamedDisplay().empty())
                    NamedDisplay() = display;
            }
            setenv("QT_QPA_PLATFORM", systems.c_str(), 1);
        }
        m_Impl->app = std::make_unique<QApplication>(argc, argv);
    } else {
        m_Impl->app = std::make_unique<QCoreApplication>(argc, argv);
    }
}

EventLoopApp::~EventLoopApp() = default;

std::string UnreachableDisplay() {
    // Empty when no display was named or when WindowsOnDisplay reports that windows reach it;
    // otherwise the name that was asked for.
    if (NamedDisplay().empty() || WindowsOnDisplay()) return {};
    return NamedDisplay();
}

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvents(int timeoutMs) {
    // A timer bounds the wait: its expiry is itself an event that ends the wait.
    std::optional<QTimer> deadline;
    if (timeoutMs >= 0) {
        // The optional scopes the timer to this call; it is destroyed on return, so a deadline
        // that has not expired never fires later.
        deadline.emplace();
        deadline->setSingleShot(true);
        deadline->setTimerType(Qt::PreciseTimer);
        deadline->start(timeoutMs);
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void PostToLoop(std::function<void()> work) {
    // Queued, so the work runs on the loop afterwards even when posted from inside it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void PostToLoopAfter(int delayMs, std::function<void()> work) {
    // The application instance is the context object: the work runs on its thread.
    QTimer::singleShot(delayMs, Qt::PreciseTimer, QCoreApplication::instance(), std::move(work));
}

namespace {
std::function<uint32_t()>& TickSource() {
    static std::function<uint32_t()> source;
    return source;
}
}  // namespace

uint32_t GetTickCount() {
    if (const auto& source = TickSource()) return source();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits of the milliseconds, which gives the wrap at 2^32 that
    // readers of the difference rely on.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTickCountSource(std::function<uint32_t()> source) {
    TickSource() = std::move(source);
}

}  // namespace platform
