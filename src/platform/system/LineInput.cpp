/*
 * Splits buffered input into lines for onLine and, once input has ended, hands on the unterminated
 * rest and calls onEnd.
 */
#include <utility>

#include "platform/system/LineInputInternal.h"

namespace platform {

void LineQueue::Deliver() {
    while (active) {
        const auto nl = buffer.find('\n');
        if (nl == std::string::npos) break;
        std::string line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        onLine(std::move(line));
    }
    // Active is checked again because onLine may pause delivery.
    if (active && ended) {
        if (!buffer.empty()) {
            std::string last;
            last.swap(buffer);
            onLine(std::move(last));
        }
        if (active && onEnd) {
            // Cleared before the call, so onEnd runs at most once even if Deliver runs again.
            auto end = std::move(onEnd);
            onEnd = nullptr;
            end();
        }
    }
}

}  // namespace platform
