#include "platform/system/LineInput.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace platform {

struct LineInput::Impl {
    std::function<void(std::string)> onLine;
    std::function<void()> onEnd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string buffer;
    bool active = true;
    bool ended = false;

    void Deliver() {
        while (active) {
            const auto nl = buffer.find('\n');
            if (nl == std::string::npos) break;
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            onLine(std::move(line));
        }
        if (active && ended) {
            if (!buffer.empty()) {
                std::string last;
                last.swap(buffer);
                onLine(std::move(last));
            }
            if (active && onEnd) {
                auto end = std::move(onEnd);
                onEnd = nullptr;
                end();
            }
        }
    }

    void ReadAvailable() {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            ended = true;
            notifier->setEnabled(false);
        }
        Deliver();
    }
};

LineInput::LineInput(std::function<void(std::string)> onLine, std::function<void()> onEnd)
    : m_Impl(new Impl) {
    m_Impl->onLine = std::move(onLine);
    m_Impl->onEnd = std::move(onEnd);
    m_Impl->notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(m_Impl->notifier.get(), &QSocketNotifier::activated,
                     [impl = m_Impl.get()] { impl->ReadAvailable(); });
}

LineInput::~LineInput() = default;

void LineInput::SetActive(bool active) {
    m_Impl->active = active;
    if (active) m_Impl->Deliver();
}

}  // namespace platform
