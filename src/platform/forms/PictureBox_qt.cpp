/*
 * Shows a picture box with Qt through a PictureWidget child of the form's widget. On each paint
 * the widget fills the back colour, then draws either the kept canvas image (auto-redraw) or runs
 * onPaint with impl.painter set for the length of the call. Drawing calls go through WithPainter,
 * which uses that live painter during onPaint, or the canvas otherwise, and then asks for a
 * repaint. Mouse events reach the program in twips, and a left press and release inside the widget
 * also raise onClick. The box holding the mouse is kept in one static pointer.
 */
#include "platform/forms/PictureBox.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/forms/Screen.h"
#include "platform/forms/TextLayout.h"
#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

// For a press or release a single button is passed in, for a move every held button, so left and
// right held together give Left | Right.
int16_t ButtonsOf(Qt::MouseButtons b) {
    int16_t v = 0;
    if (b & Qt::LeftButton) v |= MouseButton::Left;
    if (b & Qt::RightButton) v |= MouseButton::Right;
    if (b & Qt::MiddleButton) v |= MouseButton::Middle;
    return v;
}

int16_t ShiftOf(Qt::KeyboardModifiers m) {
    int16_t v = 0;
    if (m & Qt::ShiftModifier) v |= ShiftKey::Shift;
    if (m & Qt::ControlModifier) v |= ShiftKey::Ctrl;
    if (m & Qt::AltModifier) v |= ShiftKey::Alt;
    return v;
}

// The box, if any, that last took the mouse through SetCapture. It is cleared by ReleaseCapture
// and by the destructor of the box holding it.
PictureBox*& CapturingBox() {
    static PictureBox* box = nullptr;
    return box;
}

}  // namespace

// The picture box's window: fills itself with the back colour, then shows the kept picture
// or lets the program draw.
class PictureWidget : public QWidget {
  public:
    PictureWidget(PictureBox& owner, QWidget* parent) : QWidget(parent), m_Owner(&owner) {
        setMouseTracking(true);
        // A picture box takes the focus by a click or Tab, as the other controls do.
        setFocusPolicy(Qt::StrongFocus);
    }
    // The box's destructor sets this to null, and every event handler checks it, so a widget that
    // still gets events after its box is gone does nothing.
    PictureBox* m_Owner;
    // Set by a left press on this widget and cleared by the left release, so only a release whose
    // press began here can count as a click.
    bool m_bLeftDown = false;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (m_Owner == nullptr) return;
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(m_Owner->BackColor()));
        Control::Impl& impl = m_Owner->Internals();
        // With auto-redraw the canvas is drawn at the top left, and the back colour shows where
        // the canvas is smaller than the widget. Without it, onPaint draws live through
        // impl.painter, which WithPainter picks up.
        if (m_Owner->AutoRedraw()) {
            painter.drawImage(0, 0, impl.canvas);
        } else if (m_Owner->onPaint) {
            impl.painter = &painter;
            // A copy is called so the handler may reassign onPaint while it runs.
            const std::function<void()> handler = m_Owner->onPaint;
            handler();
            impl.painter = nullptr;
        }
        painter.end();
        NotifyPainted(m_Owner->Parent());
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) m_bLeftDown = true;
        Raise(m_Owner ? m_Owner->onMouseDown : nullptr, ButtonsOf(e->button()), e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        Raise(m_Owner ? m_Owner->onMouseMove : nullptr, ButtonsOf(e->buttons()), e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A drag that ends outside the widget raises onMouseUp but not onClick.
        const bool click = e->button() == Qt::LeftButton && m_bLeftDown &&
                           rect().contains(e->position().toPoint());
        if (e->button() == Qt::LeftButton) m_bLeftDown = false;
        // onMouseUp may destroy the widget; the guarded pointer turns null if it does, and onClick
        // is then skipped.
        QPointer<PictureWidget> self(this);
        Raise(m_Owner ? m_Owner->onMouseUp : nullptr, ButtonsOf(e->button()), e);
        if (click && self && m_Owner && m_Owner->onClick) {
            const std::function<void()> handler = m_Owner->onClick;
            handler();
        }
    }

  private:
    void Raise(const std::function<void(int16_t, int16_t, double, double)>& event, int16_t button,
               QMouseEvent* e) {
        if (!event) return;
        const auto handler = event;
        const QPointF p = e->position();
        // Positions are pixels from the widget's top left, passed on in twips by the screen's
        // twips per pixel.
        handler(button, ShiftOf(e->modifiers()), p.x() * TwipsPerPixelX(),
                p.y() * TwipsPerPixelY());
    }
};

PictureBox::PictureBox(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::PictureBox, std::move(name), index) {
    // The widget must exist before Apply, which sizes the canvas from the box's width and height
    // when auto-redraw is on.
    Internals().widget = new PictureWidget(*this, parent.Internals().widget.data());
    m_hDC = NewDeviceContext(&parent, this);
    Apply();
}

PictureBox::~PictureBox() {
    // Unhooks the widget from this box, releases the mouse if this box holds it, then frees the
    // device context.
    if (auto* w = static_cast<PictureWidget*>(Internals().widget.data())) w->m_Owner = nullptr;
    if (CapturingBox() == this) ReleaseCapture();
    ReleaseDeviceContext(m_hDC);
}

void PictureBox::SetAutoRedraw(bool on) {
    m_bAutoRedraw = on;
    Apply();
}

void PictureBox::Cls() {
    // Only the canvas is cleared. Without auto-redraw the repaint shows the back colour and
    // whatever onPaint draws.
    Internals().canvas.fill(ToQColor(BackColor()));
    if (QWidget* w = Internals().widget.data()) w->update();
}

void PictureBox::Apply() {
    Control::Apply();
    Control::Impl& impl = Internals();
    const QSize size(ToPixelsX(Width()), ToPixelsY(Height()));
    // The canvas is rebuilt only with auto-redraw on and a changed size. The old picture goes to
    // the top left of the new one, cut at its edges, and the rest shows the back colour. With
    // auto-redraw off the last canvas is left as it is.
    if (m_bAutoRedraw && impl.canvas.size() != size) {
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(ToQColor(BackColor()));
        QPainter p(&canvas);
        if (!impl.canvas.isNull()) p.drawImage(0, 0, impl.canvas);
        p.end();
        impl.canvas = canvas;
    }
}

namespace {

// Runs `draw` on the painter of the paint event now running, or on the kept picture; drawing
// at any other time is not kept, as on a window without auto-redraw.
template <class F>
void WithPainter(PictureBox& box, F draw) {
    Control::Impl& impl = box.Internals();
    // Inside onPaint, drawing goes straight to the widget and nothing is kept.
    if (impl.painter != nullptr) {
        draw(*impl.painter);
        return;
    }
    // Otherwise the drawing goes on the canvas, and a repaint is asked for so it shows.
    if (box.AutoRedraw() && !impl.canvas.isNull()) {
        QPainter p(&impl.canvas);
        draw(p);
        p.end();
        if (QWidget* w = impl.widget.data()) w->update();
    }
}

}  // namespace

void PictureBox::DrawLine(double x1, double y1, double x2, double y2, Color color) {
    QPoint a(ToPixelsX(x1), ToPixelsY(y1));
    QPoint b(ToPixelsX(x2), ToPixelsY(y2));
    if (a == b) return;
    // The last point is not drawn: step back one pixel along the longer axis.
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (std::abs(dx) >= std::abs(dy)) {
        const int step = dx > 0 ? -1 : 1;
        b.setX(b.x() + step);
        // Example: from (0,0) to (10,4) the end becomes (9, lround(4*9/10)) = (9,4). From (5,5) to
        // (0,5) it becomes (1,5).
        b.setY(a.y() + static_cast<int>(std::lround(static_cast<double>(dy) * (dx + step) / dx)));
    } else {
        const int step = dy > 0 ? -1 : 1;
        b.setY(b.y() + step);
        b.setX(a.x() + static_cast<int>(std::lround(static_cast<double>(dx) * (dy + step) / dy)));
    }
    WithPainter(*this, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // A width of 0 is Qt's one-pixel cosmetic pen, and with antialiasing off the pixels follow
        // the integer line.
        p.setPen(QPen(ToQColor(color), 0));
        p.drawLine(a, b);
    });
}

PixelRect PictureBox::MeasureText(const std::string& text, int32_t widthPx, bool wordBreak) const {
    return platform::MeasureText(Font(), text, widthPx, wordBreak);
}

void PictureBox::DrawText(const std::string& text, const PixelRect& rect, bool wordBreak) {
    WithPainter(*this, [&](QPainter& p) {
        p.setPen(ToQColor(ForeColor()));
        DrawLaidOutText(p, ToQFont(Font()), QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                        QString::fromStdString(text), Qt::AlignLeft, wordBreak);
    });
}

void PictureBox::SetCapture() {
    if (QWidget* w = Internals().widget.data()) {
        // Offscreen there is no pointer to hold; the toolkit's own input goes to the box.
        if (QWidget::mouseGrabber() != w &&
            QGuiApplication::platformName() != QLatin1String("offscreen"))
            w->grabMouse();
        // Recorded even when no grab is made, so ReleaseCapture and the destructor know which box
        // holds the mouse.
        CapturingBox() = this;
    }
}

void PictureBox::ReleaseCapture() {
    // Whichever widget holds the grab is released.
    if (QWidget* w = QWidget::mouseGrabber()) w->releaseMouse();
    CapturingBox() = nullptr;
}

}  // namespace platform
