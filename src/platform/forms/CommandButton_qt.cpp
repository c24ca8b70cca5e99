#include "platform/forms/CommandButton.h"

#include <QFontMetrics>
#include <QPushButton>

#include "platform/forms/Form.h"
#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {
// Room that the button's frame takes on each side of the caption, and the smallest size that
// a caption is shrunk to.
constexpr int kButtonTextMarginPx = 4;
constexpr double kSmallestButtonPoints = 6;
}  // namespace

CommandButton::CommandButton(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::CommandButton, std::move(name), index) {
    auto* button = new QPushButton(parent.Internals().widget.data());
    // The form decides what Enter presses (the focused button, else its default one).
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [this] { RaiseClick(); });
    Internals().widget = button;
    Apply();
}

void CommandButton::Apply() {
    Control::Apply();
    auto* button = qobject_cast<QPushButton*>(Internals().widget.data());
    if (button == nullptr) return;
    // "&" marks an access key in captions, as in the window system.
    const QString caption = QString::fromStdString(m_sCaption);
    button->setText(caption);
    button->setDefault(m_bDefault);
    // A caption wider than the button is shown in a smaller size rather than cut off (the
    // desktop's faces are wider than the ones the sizes were chosen for); the control's Font
    // keeps its size.
    QFont shown = ToQFont(Font());
    const int room = button->width() - 2 * kButtonTextMarginPx;
    while (shown.pointSizeF() > kSmallestButtonPoints &&
           QFontMetrics(shown).horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) >
               room) {
        shown.setPointSizeF(shown.pointSizeF() - 0.5);
    }
    button->setFont(shown);
}

}  // namespace platform
