#include "util/WaitSeconds.h"

#include <cstdint>

#include "automation/Conversions.h"
#include "platform/system/Events.h"

namespace modUtilities {

void WaitSeconds(float sSeconds) {
    const int32_t total =
        automation::CLng(automation::Variant(static_cast<double>(sSeconds) * 1000.0));
    const uint32_t start = platform::GetTickCount();
    for (;;) {
        // Unsigned difference: the counter's wrap-around does not stall the wait.
        const int64_t elapsed = static_cast<uint32_t>(platform::GetTickCount() - start);
        if (elapsed >= total) return;
        platform::WaitForEvents(static_cast<int>(total - elapsed));
    }
}

}  // namespace modUtilities
