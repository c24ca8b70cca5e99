/*
 * Imitates a person's mouse and keyboard input under Qt by building Qt mouse and key events and
 * delivering them with QApplication::sendEvent, which runs the receiving widgets' handlers before
 * the call returns. Mouse positions come in twips of a control and are turned into pixels, and the
 * mouse events built here carry only the left button.
 */
#include "platform/forms/Input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

void SendMouse(Control& c, QEvent::Type type, double x, double y, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QWidget* w = c.Internals().widget.data();
    if (w == nullptr) return;
    // Twips become pixels of the control; if TwipsPerPixelX() is 15, x = 600 lands 40 pixels from
    // its left edge.
    const QPointF local(x / TwipsPerPixelX(), y / TwipsPerPixelY());
    // A widget that holds the mouse capture receives every mouse event.
    QWidget* target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : w;
    // Passing through screen coordinates gives the same spot in the grabber's own coordinates when
    // another widget holds the grab.
    const QPointF global = w->mapToGlobal(local);
    const QPointF targetLocal = target->mapFromGlobal(global);
    QMouseEvent e(type, targetLocal, targetLocal, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

int QtKey(Key key) {
    switch (key) {
        case Key::Enter:
            return Qt::Key_Return;
        case Key::Escape:
            return Qt::Key_Escape;
        case Key::Tab:
            return Qt::Key_Tab;
        case Key::Space:
            return Qt::Key_Space;
        case Key::F1:
            return Qt::Key_F1;
    }
    return Qt::Key_unknown;
}

}  // namespace

void MousePress(Control& c, double x, double y) {
    SendMouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
}

void MouseMoveTo(Control& c, double x, double y) {
    // A move changes no button but reports the left button held, as during a drag.
    SendMouse(c, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
}

void MouseRelease(Control& c, double x, double y) {
    SendMouse(c, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

void MouseClick(Control& c) {
    const double x = c.Width() / 2, y = c.Height() / 2;
    MousePress(c, x, y);
    MouseRelease(c, x, y);
}

void PressKey(Form& f, Key key) {
    QPointer<QWidget> form = f.Internals().widget.data();
    if (!form) return;
    // With no focused child the key goes to the form itself.
    QPointer<QWidget> target = form->focusWidget() ? form->focusWidget() : form.data();
    // Only Enter and Space carry text with the key; the other keys send an empty text.
    const QString text = key == Key::Enter   ? QStringLiteral("\r")
                         : key == Key::Space ? QStringLiteral(" ")
                                             : QString();
    QKeyEvent press(QEvent::KeyPress, QtKey(key), Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    // The press may have closed and deleted the focused widget; the QPointer is then null and no
    // release is sent.
    if (!target) return;
    QKeyEvent release(QEvent::KeyRelease, QtKey(key), Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void PressCloseBox(Form& f) {
    if (QWidget* w = f.Internals().widget.data()) w->close();
}

}  // namespace platform
