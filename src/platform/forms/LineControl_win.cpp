#include "platform/forms/LineControl.h"

#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

// A line has no window: its form draws it (Control_win.cpp, PaintForm).
LineControl::LineControl(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::Line, std::move(name), index) {
    Apply();
}

void LineControl::Apply() {
    Control::Apply();
}

}  // namespace platform
