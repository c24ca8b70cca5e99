#pragma once

// Test seams of the forms toolkit: the Qt widgets behind forms and controls.
#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/forms/Color.h"

namespace platform {

class Control;
class Form;

QWidget* WidgetOf(const Control& c);
QWidget* WidgetOf(const Form& f);
// The form's client area as drawn now.
QImage GrabForm(const Form& f);
QColor ToQColor(Color c);
// Called after each paint of a form's window or of any of its controls (nullptr: none).
void SetPaintObserver(std::function<void(const Form&)> observer);

}  // namespace platform
