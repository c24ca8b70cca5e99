#pragma once

#include <string>

namespace platform {

enum class MousePointer { Default, Arrow, ArrowHourglass };

// Sets the mouse pointer shown over the application's windows (nothing without windows).
void SetMousePointer(MousePointer pointer);
// The pointer last set (Default at start).
MousePointer GetMousePointer();

// The primary screen, in twips (1/1440 inch), and the twips that make one pixel.
double ScreenWidthTwips();
double ScreenHeightTwips();
double TwipsPerPixelX();
double TwipsPerPixelY();

// The application can show windows: it runs with a window system (a display, or offscreen).
bool WindowsAvailable();
// The windows appear on a display where a person can see and click them (not offscreen).
bool WindowsOnDisplay();
// The display (DISPLAY, else WAYLAND_DISPLAY) that the environment names but the application
// could not reach, so that its windows went offscreen instead; "" when none was named, when it
// was reached, or when QT_QPA_PLATFORM chose the window system.
std::string UnreachableDisplay();

}  // namespace platform
