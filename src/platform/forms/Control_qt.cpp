#include "platform/forms/Control.h"

#include <QPalette>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

// The fonts of new forms and controls, as a form designer gives them.
ControlFont DesignFont() {
    return ControlFont{"MS Sans Serif", 8.25, false, false};
}

}  // namespace

Control::Control(Form& parent, ControlKind kind, std::string name, int16_t index)
    : m_Parent(parent),
      m_Kind(kind),
      m_sName(std::move(name)),
      m_iIndex(index),
      m_BackColor(kind == ControlKind::TextBox ? SystemColor::WindowBackground
                                               : SystemColor::ButtonFace),
      m_ForeColor(kind == ControlKind::Line ? SystemColor::WindowText : SystemColor::ButtonText),
      m_Font(DesignFont()),
      m_Impl(new Impl) {}

Control::~Control() {
    if (m_hWnd != 0) ReleaseWindowHandle(m_hWnd);
    if (QWidget* w = m_Impl->widget.data()) {
        // The widget may be running one of its own event handlers now: let the loop delete it.
        w->disconnect();
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
}

void Control::SetEnabled(bool enabled) {
    m_bEnabled = enabled;
    // A control that is disabled while it has the focus takes the focus with it, as on
    // Windows; Qt would hand it to the next control (a Cancel button, say), which Enter or
    // Space would then press.
    if (QWidget* w = m_Impl->widget.data();
        !enabled && w != nullptr && w->window()->focusWidget() == w) {
        w->window()->setFocus(Qt::OtherFocusReason);
    }
    Apply();
}

void Control::SetFocus() {
    if (QWidget* w = m_Impl->widget.data()) w->setFocus(Qt::OtherFocusReason);
}

void Control::Refresh() {
    if (QWidget* w = m_Impl->widget.data()) w->repaint();
}

void Control::Apply() {
    QWidget* w = m_Impl->widget.data();
    if (w == nullptr) return;
    w->setGeometry(ToPixelsX(m_Left), ToPixelsY(m_Top), ToPixelsX(m_Width), ToPixelsY(m_Height));
    w->setEnabled(m_bEnabled);
    if (HasFont()) w->setFont(ToQFont(m_Font));
    QPalette palette = w->palette();
    const QColor back = ToQColor(m_BackColor);
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Button, back);
    if (m_Kind == ControlKind::TextBox) palette.setColor(QPalette::Base, back);
    const QColor fore = ToQColor(m_ForeColor);
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Active, QPalette::ButtonText, fore);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, fore);
    w->setPalette(palette);
    w->setVisible(m_bVisible);
}

}  // namespace platform
