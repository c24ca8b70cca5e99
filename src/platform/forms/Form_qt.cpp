/*
 * Gives each Form a top-level Qt dialog and turns that dialog's close requests, keys, activation
 * and painting into the form's handlers. The form keeps its place and client size in twips, and
 * ApplyGeometry turns them into pixels for the widget. Process-wide function slots hold the
 * first-shown and paint observers. Handlers are copied before they are called, and the code checks
 * again through QPointer and owner afterwards, because a handler may unload the form. The widget's
 * owner pointer is cleared first in the destructor, so a late event leaves the form alone. The
 * test seams reach the widgets directly to take pictures and read places.
 */
#include "platform/forms/Form.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QWindow>
#include <algorithm>

#include "platform/forms/BuiltInImages.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/PixelsQt.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/TextMetrics.h"
#include "platform/forms/ToolkitForTesting_qt.h"
#include "platform/forms/ToolkitInternal.h"
#include "platform/system/Events.h"

namespace platform {

namespace {

// One observer is shared by every form; an empty function means no report is made.
std::function<void(Form&)>& FirstShownObserver() {
    static std::function<void(Form&)> observer;
    return observer;
}

std::function<void(const Form&)>& PaintObserver() {
    static std::function<void(const Form&)> observer;
    return observer;
}

// Client width plus two borders; with a border of b pixels, Width() = ScaleWidth +
// 2·b·TwipsPerPixelX().
double FrameWidthTwips() {
    return 2 * kFrameBorderPx * TwipsPerPixelX();
}

double FrameHeightTwips() {
    // The caption is counted once, at the top, on top of the two borders.
    return (2 * kFrameBorderPx + kFrameCaptionPx) * TwipsPerPixelY();
}

}  // namespace

// ---- the form's window ----

FormWidget::FormWidget(Form& form, bool hasControlBox)
    : QDialog(nullptr), owner(&form), controlBox(hasControlBox) {
    // CustomizeWindowHint drops the default decorations, so only a title bar remains; the close
    // button and system menu come only with a control box.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (hasControlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);
    // Lets the palette's Window colour, which SetBackColor sets, fill the background.
    setAutoFillBackground(true);
}

void FormWidget::closeEvent(QCloseEvent* e) {
    // The program unloads its forms itself; a close request comes from the operator, whose
    // close box does nothing while the form is disabled.
    if (owner == nullptr || !controlBox || !owner->Enabled()) {
        // Ignoring the event keeps the window open.
        e->ignore();
        return;
    }
    // The handler may delete this widget; self becomes null if it does.
    QPointer<FormWidget> self(this);
    Form* form = owner;
    if (form->onQueryUnload) {
        // The copy keeps the handler alive even if it replaces onQueryUnload or destroys the form.
        const auto handler = form->onQueryUnload;
        // True cancels the close.
        if (handler(UnloadReason::CloseBox)) {
            if (self) e->ignore();
            return;
        }
    }
    // owner is null when the Form was destroyed during the handler.
    if (!self || owner == nullptr) return;
    e->accept();
    // The owner unloads the form once this event has returned.
    PostToLoop([self] {
        if (self && self->owner && self->owner->onClosed) {
            const auto handler = self->owner->onClosed;
            handler();
        }
    });
}

void FormWidget::keyPressEvent(QKeyEvent* e) {
    // Enter presses the focused button, else the form's default button, else nothing (a form
    // without a default button leaves Enter alone). Esc goes to reject().
    if (owner != nullptr && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // click() goes through the button's own clicked signal.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused != nullptr && focused->isVisible() && focused->isEnabled()) {
            focused->click();
            return;
        }
        // The first visible, enabled default button in Controls() order wins.
        for (Control* c : owner->Controls()) {
            if (c->Kind() != ControlKind::CommandButton) continue;
            auto* button = static_cast<CommandButton*>(c);
            if (button->Default() && button->Visible() && button->Enabled()) {
                button->RaiseClick();
                return;
            }
        }
        // Enter is consumed even without a default button, so QDialog's own default-button
        // handling never runs.
        return;
    }
    // F1 is consumed only when a handler is set; otherwise QDialog gets it.
    if (owner != nullptr && e->key() == Qt::Key_F1 && owner->onHelpKey) {
        const auto handler = owner->onHelpKey;
        handler();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The override keeps QDialog from hiding the window on Esc.
void FormWidget::reject() {
    // Esc presses the form's cancel button; without one it does nothing.
    if (owner == nullptr) return;
    for (Control* c : owner->Controls()) {
        if (c->Kind() != ControlKind::CommandButton) continue;
        auto* button = static_cast<CommandButton*>(c);
        if (button->Cancel() && button->Visible() && button->Enabled()) {
            button->RaiseClick();
            return;
        }
    }
}

bool FormWidget::event(QEvent* e) {
    if (owner != nullptr) {
        if (e->type() == QEvent::WindowActivate) {
            Form::Impl& impl = owner->Internals();
            // onActivate runs only on a change from inactive to active; Show sets active first, so
            // the later WindowActivate does not repeat it.
            if (!impl.active) {
                impl.active = true;
                if (owner->onActivate) {
                    const auto handler = owner->onActivate;
                    handler();
                }
            }
        } else if (e->type() == QEvent::WindowDeactivate) {
            owner->Internals().active = false;
        }
    }
    return QDialog::event(e);
}

void FormWidget::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    if (owner == nullptr) return;
    // Observers are told after the base class has painted.
    NotifyPainted(*owner);
}

void NotifyPainted(const Form& form) {
    if (PaintObserver()) PaintObserver()(form);
}

void SetPaintObserver(std::function<void(const Form&)> observer) {
    PaintObserver() = std::move(observer);
}

void Form::SetFirstShownObserver(std::function<void(Form&)> observer) {
    FirstShownObserver() = std::move(observer);
}

// ---- the form ----

Form::Form(std::string name, double clientWidth, double clientHeight, bool controlBox)
    : m_sName(std::move(name)),
      m_BackColor(SystemColor::ButtonFace),
      m_Font(ControlFont{"MS Sans Serif", 8.25, false, false}),
      m_bControlBox(controlBox),
      m_ScaleWidth(clientWidth),
      m_ScaleHeight(clientHeight),
      m_Impl(new Impl) {
    // The widget has no parent; the destructor hands it to deleteLater.
    m_Impl->widget = new FormWidget(*this, controlBox);
    m_hWnd = NewWindowHandle(m_Impl->widget.data(), this, nullptr);
    m_hDC = NewDeviceContext(this, nullptr);
    // Both run after the widget exists, so they reach it; the caption starts as the name.
    SetBackColor(m_BackColor);
    SetCaption(m_sName);
    ApplyGeometry();
}

Form::~Form() {
    FormWidget* w = m_Impl->widget.data();
    if (w != nullptr) {
        // Clearing owner before hide() means any event hide() sends finds no form.
        w->owner = nullptr;
        w->hide();
    }
    m_ControlOrder.clear();
    m_Controls.clear();
    ReleaseWindowHandle(m_hWnd);
    ReleaseDeviceContext(m_hDC);
    // The window may be running one of its own event handlers now: let the loop delete it.
    if (w != nullptr) w->deleteLater();
}

void Form::SetCaption(std::string caption) {
    m_sCaption = std::move(caption);
    if (m_Impl->widget) m_Impl->widget->setWindowTitle(QString::fromStdString(m_sCaption));
}

void Form::SetIcon(BuiltInImage icon) {
    if (!m_Impl->widget) return;
    const QImage picture = DrawBuiltInImage(icon);
    m_Impl->widget->setWindowIcon(QIcon(QPixmap::fromImage(
        TransparentBuiltInImage(icon, picture.size(), QColor(128, 0, 128).rgb()))));
}

void Form::SetBackColor(Color c) {
    m_BackColor = c;
    if (!m_Impl->widget) return;
    QPalette palette = m_Impl->widget->palette();
    palette.setColor(QPalette::Window, ToQColor(c));
    m_Impl->widget->setPalette(palette);
}

void Form::SetFontName(const std::string& name) {
    m_Font.name = name;
    if (m_Impl->widget) m_Impl->widget->setFont(ToQFont(m_Font));
}

void Form::SetFontSize(double points) {
    // A size of zero or less is ignored, but the font is still applied again.
    if (points > 0) m_Font.size = points;
    if (m_Impl->widget) m_Impl->widget->setFont(ToQFont(m_Font));
}

void Form::SetFontBold(bool bold) {
    m_Font.bold = bold;
    if (m_Impl->widget) m_Impl->widget->setFont(ToQFont(m_Font));
}

void Form::SetFontItalic(bool italic) {
    m_Font.italic = italic;
    if (m_Impl->widget) m_Impl->widget->setFont(ToQFont(m_Font));
}

double Form::Width() const {
    return m_ScaleWidth + FrameWidthTwips();
}

double Form::Height() const {
    return m_ScaleHeight + FrameHeightTwips();
}

void Form::Move(double left, double top) {
    m_Left = left;
    m_Top = top;
    ApplyGeometry();
}

void Form::Move(double left, double top, double width, double height) {
    m_Left = left;
    m_Top = top;
    // A size smaller than the frame gives a client size of 0. For example, a width of 100 twips
    // with a frame of 120 twips gives m_ScaleWidth = 0.
    m_ScaleWidth = std::max(0.0, width - FrameWidthTwips());
    m_ScaleHeight = std::max(0.0, height - FrameHeightTwips());
    ApplyGeometry();
}

void Form::ApplyGeometry() {
    FormWidget* w = m_Impl->widget.data();
    if (w == nullptr) return;
    // A fixed size keeps the operator from resizing the window.
    w->setFixedSize(ToPixelsX(m_ScaleWidth), ToPixelsY(m_ScaleHeight));
    w->move(ToPixelsX(m_Left), ToPixelsY(m_Top));
}

Control* Form::FindControl(const std::string& name, int16_t index) const {
    for (Control* c : m_ControlOrder)
        if (c->Name() == name && c->Index() == index) return c;
    return nullptr;
}

void Form::AddControl(std::unique_ptr<Control> c) {
    // Ids count up from m_lNextControlId, one per control added.
    c->m_lControlId = m_lNextControlId++;
    const ControlKind kind = c->Kind();
    // Only these kinds get a window handle; the other kinds keep m_hWnd unset.
    if (kind == ControlKind::CommandButton || kind == ControlKind::PictureBox ||
        kind == ControlKind::TextBox || kind == ControlKind::CheckBox) {
        c->m_hWnd = NewWindowHandle(c->Internals().widget.data(), this, c.get());
    }
    // m_ControlOrder holds raw pointers in the order they were added; m_Controls owns the
    // controls.
    m_ControlOrder.push_back(c.get());
    m_Controls.push_back(std::move(c));
}

bool Form::Visible() const {
    return m_Impl->widget && m_Impl->widget->isVisible();
}

bool Form::Enabled() const {
    // A form whose widget is gone also counts as disabled.
    return m_Impl->widget && !m_Impl->disabled;
}

void Form::SetEnabled(bool enabled) {
    // The window's widget stays enabled: disabling it would draw every control grey.
    m_Impl->disabled = !enabled;
    // The call comes only when the form is being disabled.
    if (!enabled) DropInputOfDisabledForms();
}

void Form::Show() {
    QPointer<FormWidget> w = m_Impl->widget;
    if (!w) return;
    w->show();
    // raise() is skipped on the offscreen platform.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
    // w is checked again because show and activation may run handlers that unload the form.
    if (w && w->owner && !m_Impl->active) {
        // Showing activates the form at once; the window system's own activation, when it
        // follows, finds it active already.
        m_Impl->active = true;
        if (onActivate) {
            const auto handler = onActivate;
            handler();
        }
    }
    // Last: the observer may unload this form.
    if (w && w->owner && !m_Impl->firstShownReported && FirstShownObserver()) {
        // The flag is set before the call, so a Show made from inside the observer does not report
        // twice.
        m_Impl->firstShownReported = true;
        const auto observer = FirstShownObserver();
        observer(*this);
    }
}

void Form::ShowModal() {
    QPointer<FormWidget> w = m_Impl->widget;
    if (!w) return;
    // ApplicationModal blocks input to the other windows until the loop below sees the form hidden
    // or unloaded.
    w->setWindowModality(Qt::ApplicationModal);
    Show();
    // This object may be destroyed while the loop runs: look only at the window from here on.
    while (w && w->owner && w->isVisible()) WaitForEvents();
    if (w) w->setWindowModality(Qt::NonModal);
}

void Form::Hide() {
    if (m_Impl->widget) m_Impl->widget->hide();
    // Clearing active lets the next Show run onActivate again.
    m_Impl->active = false;
}

void Form::Activate() {
    if (!m_Impl->widget) return;
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) m_Impl->widget->raise();
    m_Impl->widget->activateWindow();
}

// ---- test seams ----

QWidget* WidgetOf(const Control& c) {
    return c.Internals().widget.data();
}

QWidget* WidgetOf(const Form& f) {
    return f.Internals().widget.data();
}

namespace {

// The test seam's picture of a Qt image: 0x00RRGGBB pixels.
PixelImage ImageOf(const QImage& image) {
    const Pixels pixels = PixelsOf(image);
    PixelImage picture;
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.pixels.reserve(pixels.argb.size());
    // The alpha byte is dropped, so pictures compare by colour alone.
    for (uint32_t p : pixels.argb) picture.pixels.push_back(p & 0x00FFFFFFu);
    return picture;
}

}  // namespace

PixelImage GrabForm(const Form& f) {
    QWidget* w = WidgetOf(f);
    // With no widget, an empty PixelImage is returned.
    return w ? ImageOf(w->grab().toImage()) : PixelImage();
}

PixelImage GrabControl(const Control& c) {
    QWidget* w = WidgetOf(c);
    return w ? ImageOf(w->grab().toImage()) : PixelImage();
}

uint32_t RgbOf(Color c) {
    return ToQColor(c).rgb() & 0x00FFFFFFu;
}

PixelPlace ClientOnScreen(const Form& f) {
    QWidget* w = WidgetOf(f);
    if (w == nullptr) return {};
    // Gives the widget's own position and size, not those of its frame.
    return {w->x(), w->y(), w->width(), w->height()};
}

PixelPlace WindowPlaceInForm(const Control& c) {
    QWidget* w = WidgetOf(c);
    if (w == nullptr) return {};
    const QRect r = w->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void DestroyWindowOf(const Control& c) {
    // Deleting the widget directly clears Impl's QPointer, so the Form's methods then find no
    // window.
    delete WidgetOf(c);
}

void DestroyWindowOf(const Form& f) {
    delete WidgetOf(f);
}

void CloseFromWindowSystem(Form& f) {
    // Closing through the QWindow sends closeEvent, as the close box does.
    if (QWidget* w = WidgetOf(f); w != nullptr && w->windowHandle() != nullptr)
        w->windowHandle()->close();
}

}  // namespace platform
