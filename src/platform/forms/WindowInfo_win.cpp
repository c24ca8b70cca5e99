/*
 * Finds forms and controls from their real window handles, and reads a form's frame from the
 * window system. Any place still waiting on a hidden form is applied before it is read.
 */
#include "platform/forms/WindowInfo.h"

#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

Form* FormByHandle(int32_t hwnd) {
    return FormOfWindow(WindowOfValue(hwnd));
}

Control* ControlByHandle(int32_t hwnd) {
    return ControlOfWindow(WindowOfValue(hwnd));
}

PixelPlace FrameOnScreen(const Form& form) {
    // Applies the waiting place first; otherwise GetWindowRect would report the window's old
    // rectangle.
    PlacePending(form);
    RECT r;
    if (const HWND window = form.Internals().window; window != nullptr && GetWindowRect(window, &r))
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    // Used when the form has no window or GetWindowRect fails.
    return {ToPixelsX(form.Left()), ToPixelsY(form.Top()), ToPixelsX(form.Width()),
            ToPixelsY(form.Height())};
}

PixelPlace PlaceInForm(const Control& c) {
    return {ToPixelsX(c.Left()), ToPixelsY(c.Top()), ToPixelsX(c.Width()), ToPixelsY(c.Height())};
}

}  // namespace platform
