/*
 * Finds forms and controls through the toolkit's handle table and gives their places in pixels. A
 * control's place comes from its twip properties. A form's frame comes from its widget's frame
 * geometry, with the fixed dialog frame added when the window system draws none.
 */
#include "platform/forms/WindowInfo.h"

#include "platform/forms/ToolkitInternal.h"

namespace platform {

// ControlOfHandle is checked first, so a control's handle gives nullptr here even if FormOfHandle
// would resolve it.
Form* FormByHandle(int32_t hwnd) {
    return ControlOfHandle(hwnd) == nullptr ? FormOfHandle(hwnd) : nullptr;
}

Control* ControlByHandle(int32_t hwnd) {
    return ControlOfHandle(hwnd);
}

PixelPlace FrameOnScreen(const Form& form) {
    const QWidget* w = form.Internals().widget.data();
    // Without a widget, the frame comes from the form's own twip properties.
    if (w == nullptr) {
        return {ToPixelsX(form.Left()), ToPixelsY(form.Top()), ToPixelsX(form.Width()),
                ToPixelsY(form.Height())};
    }
    const QRect frame = w->frameGeometry();
    // A frame geometry larger than the widget means the window system drew a frame.
    if (frame.size() != w->size()) return {frame.x(), frame.y(), frame.width(), frame.height()};
    // No frame from the window system: the window's place is its frame's, as the form set it.
    return {frame.x(), frame.y(), w->width() + 2 * kFrameBorderPx,
            w->height() + 2 * kFrameBorderPx + kFrameCaptionPx};
}

PixelPlace PlaceInForm(const Control& c) {
    return {ToPixelsX(c.Left()), ToPixelsY(c.Top()), ToPixelsX(c.Width()), ToPixelsY(c.Height())};
}

}  // namespace platform
