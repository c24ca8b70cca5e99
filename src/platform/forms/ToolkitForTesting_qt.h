#pragma once

// Test seams of the forms toolkit's Qt back end: the Qt widgets behind forms and controls.
#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/forms/Color.h"
#include "platform/forms/ToolkitForTesting.h"

namespace platform {

QWidget* WidgetOf(const Control& c);
QWidget* WidgetOf(const Form& f);
QColor ToQColor(Color c);

}  // namespace platform
