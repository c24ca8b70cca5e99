// The input of disabled forms. A form disabled in code takes no input, as a window that the
// window system disables: no mouse, no keys, no access keys. Its widgets stay enabled, so that
// they keep their looks (Qt would draw the children of a disabled widget grey); an event filter
// of the application drops the input meant for any widget of such a form instead.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

// The events that a person's input makes.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

class DisabledFormInput : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!IsInput(e->type()) || !watched->isWidgetType()) return false;
        const auto* form = dynamic_cast<FormWidget*>(static_cast<QWidget*>(watched)->window());
        return form != nullptr && form->owner != nullptr && !form->owner->Enabled();
    }
};

}  // namespace

void DropInputOfDisabledForms() {
    // One filter for the application, made when a form is first disabled.
    static QPointer<QObject> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (filter || app == nullptr) return;
    filter = new DisabledFormInput(app);
    app->installEventFilter(filter);
}

}  // namespace platform
