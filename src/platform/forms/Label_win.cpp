#include "platform/forms/Label.h"

#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

// A label has no window: its form draws it (Control_win.cpp, PaintForm), its text in lines
// that fit its width, measured and broken as the toolkit measures text.
Label::Label(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::Label, std::move(name), index) {
    Apply();
}

void Label::Apply() {
    Control::Apply();
}

}  // namespace platform
