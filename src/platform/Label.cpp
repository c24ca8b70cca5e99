/*
 * Shows a form label through a QLabel child of the form's widget. Each setter stores its value and
 * calls Apply. Apply pushes the caption, alignment and word wrap to the widget after the base
 * control's own state.
 */
#include "platform/Label.h"

#include <QLabel>

#include "platform/ToolkitInternal.h"

namespace platform {

Label::Label(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::Label, std::move(name), index) {
    auto* label = new QLabel(parent.Internals().widget.data());
    label->setAutoFillBackground(true);
    // Plain text, so a caption that looks like markup is shown as written.
    label->setTextFormat(Qt::PlainText);
    Internals().widget = label;
    Apply();
}

void Label::SetCaption(std::string caption) {
    m_sCaption = std::move(caption);
    Apply();
}

void Label::SetAlignment(Alignment a) {
    m_Alignment = a;
    Apply();
}

void Label::SetWordWrap(bool wrap) {
    m_bWordWrap = wrap;
    Apply();
}

void Label::Apply() {
    Control::Apply();
    auto* label = qobject_cast<QLabel*>(Internals().widget.data());
    // Nothing to update when the widget is not a QLabel.
    if (label == nullptr) return;
    label->setText(QString::fromStdString(m_sCaption));
    // Left unless Right or Center is set; the text is always top-aligned.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (m_Alignment == Alignment::Right) horizontal = Qt::AlignRight;
    if (m_Alignment == Alignment::Center) horizontal = Qt::AlignHCenter;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(m_bWordWrap);
}

}  // namespace platform
