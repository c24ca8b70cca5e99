#pragma once

#include <cstdint>
#include <string>

namespace platform {
class Control;
class Form;
class TextBox;
}  // namespace platform

// Window helpers of the product family's forms.
namespace modUtilities {

// Brings a window of this program to the front; non-zero on success.
int32_t BringToFront(int32_t hwnd);
// The handle of this program's top-level window with that caption, 0 when there is none.
void FindWindowByCaption(const std::string& caption, int32_t& hwnd);
// Centres the form on the screen, keeping its size.
void CenterForm(platform::Form& form);
// Keeps the rectangle on the screen (twips), then moves and sizes the form to it. Raises
// overflow (6) when left + width or top + height leaves the 16-bit range.
void FitFormOnScreen(platform::Form& form, int16_t& left, int16_t& top, int16_t& width,
                     int16_t& height);
// Enables or disables a control, with the back colour of an enabled field or of a disabled
// one; nothing without a control, nor for a control that has no enabled state (a line, an
// image list).
void EnableControl(platform::Control* control, bool enabled);
// Selects the whole text of the box, or puts the caret at its start.
void SelectText(platform::TextBox& box, bool selectAll);

}  // namespace modUtilities
