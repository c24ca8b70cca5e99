#include "platform/system/Events.h"

#include <windows.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/system/EventsForTesting.h"
#include "platform/system/MessageLoop_win.h"
#include "platform/system/SystemError.h"

namespace platform {

namespace {

// Tells the loop's window that posted work waits in the queue.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"JantrelEventLoop";

// The thread's loop: a message-only window receives the wake message and the timers. Posted
// work waits in a queue (other threads may post too), delayed work under its timer's id.
class Loop {
  public:
    static Loop& Instance() {
        static Loop loop;
        return loop;
    }

    void Post(std::function<void()> work) {
        std::lock_guard lock(m_Mutex);
        m_Posted.push_back(std::move(work));
        // One wake message stands for every item that the queue holds until it is drained.
        if (!m_WakePending) m_WakePending = PostMessageW(m_Window, kWakeMessage, 0, 0) != 0;
    }

    void PostAfter(int delayMs, std::function<void()> work) {
        const UINT_PTR id = ++m_LastTimer;
        const auto delay = static_cast<UINT>(delayMs < 0 ? 0 : delayMs);
        if (SetTimer(m_Window, id, delay, nullptr) == 0) {
            throw std::runtime_error("SetTimer failed: " + SystemErrorText(GetLastError()));
        }
        m_Delayed.emplace(id, std::move(work));
    }

  private:
    Loop() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Loop::WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassExW(&windowClass);
        m_Window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   instance, nullptr);
        if (m_Window == nullptr) {
            throw std::runtime_error("the event loop's window cannot be made: " +
                                     SystemErrorText(GetLastError()));
        }
    }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
        if (message == kWakeMessage) {
            Instance().RunPosted();
            return 0;
        }
        if (message == WM_TIMER) {
            Instance().RunDelayed(wParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Runs the work posted until now, in order; work that it posts waits for the next wake.
    void RunPosted() {
        std::deque<std::function<void()>> due;
        {
            std::lock_guard lock(m_Mutex);
            due.swap(m_Posted);
            m_WakePending = false;
        }
        for (auto& work : due) work();
    }

    void RunDelayed(UINT_PTR id) {
        KillTimer(m_Window, id);
        const auto found = m_Delayed.find(id);
        if (found == m_Delayed.end()) return;
        const std::function<void()> work = std::move(found->second);
        m_Delayed.erase(found);
        work();
    }

    HWND m_Window = nullptr;
    std::mutex m_Mutex;
    std::deque<std::function<void()>> m_Posted;
    bool m_WakePending = false;
    UINT_PTR m_LastTimer = 0;
    std::map<UINT_PTR, std::function<void()>> m_Delayed;
};

MessageFilter& CurrentFilter() {
    static MessageFilter filter = nullptr;
    return filter;
}

// Dispatches the messages that are pending now; the number dispatched.
int DispatchPending() {
    int dispatched = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        HandleMessage(message);
        ++dispatched;
    }
    return dispatched;
}

std::function<uint32_t()>& TickSource() {
    static std::function<uint32_t()> source;
    return source;
}

}  // namespace

// The loop's one hook: a filter that may take a message before it is translated and dispatched
// (the forms toolkit's dialog keys; see MessageLoop_win.h).
void SetMessageFilter(MessageFilter filter) {
    CurrentFilter() = filter;
}

void HandleMessage(MSG& message) {
    if (const MessageFilter filter = CurrentFilter(); filter != nullptr && filter(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

struct EventLoopApp::Impl {};

EventLoopApp::EventLoopApp(int& /*argc*/, char** /*argv*/, bool /*withWindows*/)
    : m_Impl(new Impl) {
    // Windows need no set-up of their own on Win32: the loop's window is all there is to make.
    Loop::Instance();
}

EventLoopApp::~EventLoopApp() = default;

void DoEvents() {
    Loop::Instance();
    DispatchPending();
}

void WaitForEvents(int timeoutMs) {
    Loop::Instance();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (DispatchPending() == 0) {
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return;
            wait = static_cast<DWORD>(left.count());
        }
        // Sleeps until a message arrives, one already in the queue included
        // (MWMO_INPUTAVAILABLE), or until the deadline.
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_TIMEOUT) return;
    }
}

void PostToLoop(std::function<void()> work) {
    Loop::Instance().Post(std::move(work));
}

void PostToLoopAfter(int delayMs, std::function<void()> work) {
    Loop::Instance().PostAfter(delayMs, std::move(work));
}

uint32_t GetTickCount() {
    if (const auto& source = TickSource()) return source();
    return ::GetTickCount();
}

void SetTickCountSource(std::function<uint32_t()> source) {
    TickSource() = std::move(source);
}

}  // namespace platform
