#include "platform/forms/WindowInfo.h"

#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/ToolkitInternal.h"

namespace platform {

Form* FormByHandle(int32_t hwnd) {
    return ControlOfHandle(hwnd) == nullptr ? FormOfHandle(hwnd) : nullptr;
}

Control* ControlByHandle(int32_t hwnd) {
    return ControlOfHandle(hwnd);
}

PixelPlace FrameOnScreen(const Form& form) {
    const QWidget* w = form.Internals().widget.data();
    if (w == nullptr) {
        return {ToPixelsX(form.Left()), ToPixelsY(form.Top()), ToPixelsX(form.Width()),
                ToPixelsY(form.Height())};
    }
    const QRect frame = w->frameGeometry();
    if (frame.size() != w->size()) return {frame.x(), frame.y(), frame.width(), frame.height()};
    // No frame from the window system: the window's place is its frame's, as the form set it.
    return {frame.x(), frame.y(), w->width() + 2 * kFrameBorderPx,
            w->height() + 2 * kFrameBorderPx + kFrameCaptionPx};
}

PixelPlace PlaceInForm(const Control& c) {
    return {ToPixelsX(c.Left()), ToPixelsY(c.Top()), ToPixelsX(c.Width()), ToPixelsY(c.Height())};
}

std::string ShownText(const Control& c) {
    switch (c.Kind()) {
        case ControlKind::Label:
            return static_cast<const Label&>(c).Caption();
        case ControlKind::CommandButton:
            return static_cast<const CommandButton&>(c).Caption();
        case ControlKind::CheckBox:
            return static_cast<const CheckBox&>(c).Caption();
        case ControlKind::TextBox:
            return static_cast<const TextBox&>(c).Text();
        case ControlKind::PictureBox:
        case ControlKind::Line:
        case ControlKind::Timer:
        case ControlKind::ImageList:
            break;
    }
    return {};
}

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return "Label";
        case ControlKind::CommandButton:
            return "CommandButton";
        case ControlKind::PictureBox:
            return "PictureBox";
        case ControlKind::Line:
            return "Line";
        case ControlKind::TextBox:
            return "TextBox";
        case ControlKind::CheckBox:
            return "CheckBox";
        case ControlKind::Timer:
            return "Timer";
        case ControlKind::ImageList:
            return "ImageList";
    }
    return "";
}

}  // namespace platform
