/*
 * Gives the text a control shows and the class name of a control kind by switching on the kind, in
 * the same way on every system. ShownText reads the caption or text from the control's own class,
 * and KindName maps each kind to a fixed string.
 */
#include "platform/forms/WindowInfo.h"

#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"

// The parts of the window information that are the same on every system.
namespace platform {

// Each cast is only as sound as Kind(): it must report the control's real class. Picture boxes,
// lines, timers and image lists show no text and fall through to the empty result.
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
    // Also reached by a kind value outside the listed enumerators.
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
    // Reached only by a kind value outside the listed enumerators; the result is then an empty
    // string, never a null pointer.
    return "";
}

}  // namespace platform
