#pragma once

namespace modUtilities {

// Returns once the tick count has advanced by the seconds (rounded to whole milliseconds),
// processing the event loop meanwhile: windows stay alive and host calls arrive. The thread
// sleeps in the loop between events. Raises 6 when the milliseconds leave the 32-bit range.
void WaitSeconds(float sSeconds);

}  // namespace modUtilities
