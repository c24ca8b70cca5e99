/*
 * Backs CheckBox with a QCheckBox made as a child of the form's widget.
 */
#include "platform/forms/CheckBox.h"

#include <QCheckBox>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

CheckBox::CheckBox(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::CheckBox, std::move(name), index) {
    auto* box = new QCheckBox(parent.Internals().widget.data());
    // Lets the box paint its own background rather than showing the form's through it.
    box->setAutoFillBackground(true);
    Internals().widget = box;
    // Runs after the widget is stored, so Apply finds it and sets the shared properties and the
    // caption.
    Apply();
}

void CheckBox::SetCaption(std::string caption) {
    m_sCaption = std::move(caption);
    Apply();
}

bool CheckBox::Checked() const {
    auto* box = qobject_cast<QCheckBox*>(Internals().widget.data());
    // False when there is no widget.
    return box != nullptr && box->isChecked();
}

void CheckBox::SetChecked(bool checked) {
    if (auto* box = qobject_cast<QCheckBox*>(Internals().widget.data())) box->setChecked(checked);
}

void CheckBox::Apply() {
    Control::Apply();
    if (auto* box = qobject_cast<QCheckBox*>(Internals().widget.data()))
        box->setText(QString::fromStdString(m_sCaption));
}

}  // namespace platform
