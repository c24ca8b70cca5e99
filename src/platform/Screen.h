#pragma once

namespace platform {

enum class MousePointer { Default, ArrowHourglass };

// Sets the mouse pointer shown over the application's windows (nothing without windows).
void SetMousePointer(MousePointer pointer);

}  // namespace platform
