/*
 * A one-line TextBox backed by a QLineEdit made as a child of the form's widget. Every accessor
 * fetches that widget through Edit. When it is absent, reads give 0 or empty text and setters do
 * nothing. The selection is a start and a length; with nothing selected, the start is the cursor
 * position.
 */
#include "platform/forms/TextBox.h"

#include <QLineEdit>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {
QLineEdit* Edit(const Control& c) {
    // Null when there is no widget or it is not a QLineEdit.
    return qobject_cast<QLineEdit*>(c.Internals().widget.data());
}
}  // namespace

TextBox::TextBox(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::TextBox, std::move(name), index) {
    Internals().widget = new QLineEdit(parent.Internals().widget.data());
    Apply();
}

std::string TextBox::Text() const {
    QLineEdit* e = Edit(*this);
    return e ? e->text().toStdString() : std::string();
}

void TextBox::SetText(const std::string& text) {
    if (QLineEdit* e = Edit(*this)) e->setText(QString::fromStdString(text));
}

int32_t TextBox::SelStart() const {
    QLineEdit* e = Edit(*this);
    if (e == nullptr) return 0;
    // QLineEdit's selectionStart is -1 without a selection, hence the cursor position instead.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int32_t TextBox::SelLength() const {
    QLineEdit* e = Edit(*this);
    return e ? static_cast<int32_t>(e->selectionLength()) : 0;
}

void TextBox::SetSelStart(int32_t start) {
    // Moving the cursor clears any selection, leaving an empty one at `start`.
    if (QLineEdit* e = Edit(*this)) e->setCursorPosition(start);
}

void TextBox::SetSelLength(int32_t length) {
    QLineEdit* e = Edit(*this);
    if (e == nullptr) return;
    // The length extends from the current start, so SetSelStart(2) then SetSelLength(3) selects
    // characters 2 to 4.
    const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    // Zero or negative lengths collapse the selection to a caret at the start.
    if (length <= 0) {
        e->setCursorPosition(start);
    } else {
        e->setSelection(start, length);
    }
}

}  // namespace platform
