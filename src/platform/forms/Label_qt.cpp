#include "platform/forms/Label.h"

#include <QPainter>

#include "platform/forms/TextLayout.h"
#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

// A label's window: its text in lines that fit its width, measured and broken as the toolkit
// measures text, so that a text sized with MeasureText shows whole.
class LabelWidget : public QWidget {
  public:
    explicit LabelWidget(QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        DrawLaidOutText(p, font(), rect(), text, alignment, true);
    }
};

}  // namespace

Label::Label(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::Label, std::move(name), index) {
    Internals().widget = new LabelWidget(parent.Internals().widget.data());
    Apply();
}

void Label::Apply() {
    Control::Apply();
    auto* label = static_cast<LabelWidget*>(Internals().widget.data());
    if (label == nullptr) return;
    label->text = QString::fromStdString(m_sCaption);
    label->alignment = m_Alignment == Alignment::Right    ? Qt::AlignRight
                       : m_Alignment == Alignment::Center ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    label->update();
}

}  // namespace platform
