#include "platform/forms/Control.h"

// The parts of Control that are the same for every toolkit back end: the properties that only
// keep a value and ask the back end to show it (Control::Apply), and which kinds of control
// have a font and an enabled state.

namespace platform {

namespace {

bool KindHasFont(ControlKind kind) {
    return kind != ControlKind::Line && kind != ControlKind::Timer &&
           kind != ControlKind::ImageList;
}

bool KindHasEnabledState(ControlKind kind) {
    return kind != ControlKind::Line && kind != ControlKind::ImageList;
}

}  // namespace

void Control::Move(double left, double top, double width, double height) {
    m_Left = left;
    m_Top = top;
    m_Width = width < 0 ? 0 : width;
    m_Height = height < 0 ? 0 : height;
    Apply();
}

void Control::SetVisible(bool visible) {
    m_bVisible = visible;
    Apply();
}

void Control::SetBackColor(Color c) {
    m_BackColor = c;
    Apply();
}

void Control::SetForeColor(Color c) {
    m_ForeColor = c;
    Apply();
}

bool Control::HasEnabledState() const {
    return KindHasEnabledState(m_Kind);
}

bool Control::HasFont() const {
    return KindHasFont(m_Kind);
}

void Control::SetFontName(const std::string& name) {
    m_Font.name = name;
    Apply();
}

void Control::SetFontSize(double points) {
    if (points > 0) m_Font.size = points;
    Apply();
}

void Control::SetFontBold(bool bold) {
    m_Font.bold = bold;
    Apply();
}

void Control::SetFontItalic(bool italic) {
    m_Font.italic = italic;
    Apply();
}

}  // namespace platform
