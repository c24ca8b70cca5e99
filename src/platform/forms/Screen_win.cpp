#include "platform/forms/Screen.h"

#include <cmath>

#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

namespace {

MousePointer& CurrentPointer() {
    static MousePointer pointer = MousePointer::Default;
    return pointer;
}

int ReadDpi(int axis) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, axis);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The screen's logical pixels per inch: the system's DPI, which stays the same for the life of a
// process that is not aware of each monitor's own DPI. Read once: every conversion between
// twips and pixels asks for it, and the screen's device context is a round trip to the window
// system (under Wine, a wineserver request or two each time).
int Dpi(bool x) {
    static const int dpiX = ReadDpi(LOGPIXELSX);
    static const int dpiY = ReadDpi(LOGPIXELSY);
    return x ? dpiX : dpiY;
}

}  // namespace

void SetMousePointer(MousePointer pointer) {
    CurrentPointer() = pointer;
    // The forms' windows show it at their next WM_SETCURSOR; the one under the mouse now at once.
    SetCursor(SystemPointer(pointer == MousePointer::ArrowHourglass));
}

MousePointer GetMousePointer() {
    return CurrentPointer();
}

double TwipsPerPixelX() {
    return 1440.0 / Dpi(true);
}

double TwipsPerPixelY() {
    return 1440.0 / Dpi(false);
}

double ScreenWidthTwips() {
    return GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX();
}

double ScreenHeightTwips() {
    return GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixelY();
}

// Every Win32 process can make windows; the desktop shows them.
bool WindowsAvailable() {
    return true;
}

// A person can see the windows when the process's window station is the interactive one of a
// logged-on session (WSF_VISIBLE: not a service's, nor that of a task that runs without the
// user) and its desktop has a size. Wine presents its displays so too, the null driver's
// included (a visible WinSta0 with a 1024 x 768 desktop), and a program cannot tell that
// display from a real one: there it is true as well.
bool WindowsOnDisplay() {
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                   &needed) ||
        (flags.dwFlags & WSF_VISIBLE) == 0)
        return false;
    RECT desktop = {};
    return GetWindowRect(GetDesktopWindow(), &desktop) && desktop.right > desktop.left &&
           desktop.bottom > desktop.top;
}

std::string UnreachableDisplay() {
    return {};
}

int ToPixelsX(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int ToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

}  // namespace platform
