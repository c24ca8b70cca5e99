#pragma once

#include <cstdint>

namespace platform {
class CommandButton;
}

namespace modUtilities {

// Queues a click of `button` to its form: the click handler runs from the event loop, after
// the caller has returned to it. Returns non-zero when queued, 0 when not, -1 on an error.
int32_t PostButtonClick(platform::CommandButton& button);

}  // namespace modUtilities
