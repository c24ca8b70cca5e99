#pragma once

#include <cstdint>

namespace platform {
class CommandButton;
}

namespace modUtilities {

// Queues a click of `button` to its form: the click handler runs from the event loop, after
// the caller has returned to it. Returns non-zero when queued, 0 when the window system did not
// queue it, -1 when the click cannot be delivered (the button's window or its form's is gone,
// or its control identifier does not fit the 16 bits of a command message) or on an error.
int32_t PostButtonClick(platform::CommandButton& button);

}  // namespace modUtilities
