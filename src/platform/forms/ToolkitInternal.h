#pragma once

// The Qt side of the forms toolkit, shared by its files (not for use outside platform/).
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/forms/Color.h"
#include "platform/forms/Control.h"
#include "platform/forms/ControlFont.h"
#include "platform/forms/Form.h"

namespace platform {

class PictureBox;

QColor ToQColor(Color c);
QFont ToQFont(const ControlFont& font);
// Twips to pixels on the screen's grid.
int ToPixelsX(double twips);
int ToPixelsY(double twips);

// The fixed dialog frame around a form's client area, in pixels.
inline constexpr int kFrameBorderPx = 3;
inline constexpr int kFrameCaptionPx = 19;

struct Control::Impl {
    QPointer<QWidget> widget;
    // A picture box: the painter of the paint event running now, and the kept picture.
    QPainter* painter = nullptr;
    QImage canvas;
};

class FormWidget;

struct Form::Impl {
    QPointer<FormWidget> widget;
    // Disabled in code: the form takes no input (its widgets stay enabled).
    bool disabled = false;
    bool active = false;
    bool firstShownReported = false;
};

// A form's window.
class FormWidget : public QDialog {
  public:
    FormWidget(Form& form, bool controlBox);
    Form* owner;
    bool controlBox;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    void accept() override {}
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// From now on, input meant for a widget of a disabled form is dropped.
void DropInputOfDisabledForms();

// Handles of windows and device contexts.
int32_t NewWindowHandle(QWidget* widget, Form* form, Control* control);
void ReleaseWindowHandle(int32_t hwnd);
QWidget* WindowOfHandle(int32_t hwnd);
Form* FormOfHandle(int32_t hwnd);
Control* ControlOfHandle(int32_t hwnd);

// A device context: the form or picture box it draws on, and the font selected into it
// (0: the owner's own font).
struct DeviceContext {
    Form* form = nullptr;
    PictureBox* box = nullptr;
    int32_t selectedFont = 0;
};
int32_t NewDeviceContext(Form* form, PictureBox* box);
void ReleaseDeviceContext(int32_t hdc);
DeviceContext* DeviceContextOf(int32_t hdc);

// The observer of paints (tests) and of first showings.
void NotifyPainted(const Form& form);

}  // namespace platform
