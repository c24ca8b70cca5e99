/*
 * Shows a line control under Qt as a child widget laid over the line's bounding box, which paints
 * the segment between the two end points in the line's colour; mouse events pass through it to
 * what lies beneath.
 */
#include "platform/forms/LineControl.h"

#include <QPainter>
#include <algorithm>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

// A one-pixel line between two points of its parent, drawn on a widget that covers them.
class LineWidget : public QWidget {
  public:
    explicit LineWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QPoint from, to;  // in the widget
    QColor color;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A pen width of 0 is Qt's cosmetic pen, always one pixel wide.
        p.setPen(QPen(color, 0));
        p.drawLine(from, to);
    }
};

}  // namespace

LineControl::LineControl(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::Line, std::move(name), index) {
    Internals().widget = new LineWidget(parent.Internals().widget.data());
    Apply();
}

void LineControl::Apply() {
    auto* line = static_cast<LineWidget*>(Internals().widget.data());
    if (line == nullptr) return;
    const QPoint a(ToPixelsX(m_X1), ToPixelsY(m_Y1));
    const QPoint b(ToPixelsX(m_X2), ToPixelsY(m_Y2));
    // For a = (10, 5) and b = (20, 5), the box runs from (10, 5) to (21, 6), 12 by 2 pixels;
    // normalized() orders the corners when the line runs left or up.
    const QRect box = QRect(a, b).normalized().adjusted(0, 0, 1, 1);
    line->setGeometry(box);
    // The end points become relative to the widget; in that example from (0, 0) to (10, 0).
    line->from = a - box.topLeft();
    line->to = b - box.topLeft();
    line->color = ToQColor(BackColor());
    line->setVisible(Visible());
    line->update();
}

}  // namespace platform
