#include "platform/forms/LineControl.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

// A line has no window: its form draws it (Control_win.cpp, PaintForm).
LineControl::LineControl(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::Line, std::move(name), index) {
    Apply();
}

void LineControl::SetPoints(double x1, double y1, double x2, double y2) {
    m_X1 = x1;
    m_Y1 = y1;
    m_X2 = x2;
    m_Y2 = y2;
    Move(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

void LineControl::Apply() {
    Control::Apply();
}

}  // namespace platform
