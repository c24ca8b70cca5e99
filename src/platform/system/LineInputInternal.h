#pragma once

// The part of LineInput that every back end shares (internal to platform/): the bytes read so
// far, cut into lines and handed on while delivery is active.
#include <functional>
#include <string>

namespace platform {

struct LineQueue {
    std::function<void(std::string)> onLine;
    std::function<void()> onEnd;
    // Bytes read and not yet handed on as lines.
    std::string buffer;
    bool active = true;
    // The input has ended: the rest of the buffer is the last line, then onEnd runs once.
    bool ended = false;

    // Hands on every complete line of the buffer (LF or CR LF ends one) while active, and
    // once the input has ended the rest as a last line and the end.
    void Deliver();
};

}  // namespace platform
