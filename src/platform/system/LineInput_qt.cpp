/*
 * Feeds standard input to a LineQueue on Qt's event loop. A QSocketNotifier on descriptor 0 calls
 * ReadAvailable when bytes can be read; it appends one read's bytes and lets the queue hand on
 * lines. SetActive switches delivery and flushes lines that waited while paused.
 */
#include "platform/system/LineInput.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "platform/system/LineInputInternal.h"

namespace platform {

struct LineInput::Impl {
    LineQueue queue;
    std::unique_ptr<QSocketNotifier> notifier;

    void ReadAvailable() {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n > 0) {
            queue.buffer.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            queue.ended = true;
            notifier->setEnabled(false);
        }
        queue.Deliver();
    }
};

LineInput::LineInput(std::function<void(std::string)> onLine, std::function<void()> onEnd)
    : m_Impl(new Impl) {
    m_Impl->queue.onLine = std::move(onLine);
    m_Impl->queue.onEnd = std::move(onEnd);
    m_Impl->notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(m_Impl->notifier.get(), &QSocketNotifier::activated,
                     [impl = m_Impl.get()] { impl->ReadAvailable(); });
}

LineInput::~LineInput() = default;

void LineInput::SetActive(bool active) {
    m_Impl->queue.active = active;
    if (active) m_Impl->queue.Deliver();
}

}  // namespace platform
