#pragma once

#include <cstdint>
#include <string>

namespace ui {
class frmMessageBox;
}

namespace modMessageBox {

// The options word, as the standard message box reads it: a button set, an icon and the
// default button, added together.
namespace MessageBoxOptions {
inline constexpr int16_t ButtonSetMask = 0x0F;
inline constexpr int16_t OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
                         RetryCancel = 5;
inline constexpr int16_t IconMask = 0xF0;
inline constexpr int16_t Critical = 0x10, Question = 0x20, Exclamation = 0x30, Information = 0x40;
inline constexpr int16_t DefaultButtonMask = 0x300;
inline constexpr int16_t DefaultButton1 = 0, DefaultButton2 = 0x100, DefaultButton3 = 0x200;
}  // namespace MessageBoxOptions

// Result codes, as the standard message box returns them.
inline constexpr int16_t kOK = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6,
                         kNo = 7;

// Shows the program's modal message box and returns the code of the pressed button, 0 when
// the box was closed without one. Options and codes are those of the standard Windows message
// box; without options the box has an OK button and no icon, without a title it carries the
// executable's name. Each call makes a new box; the mouse pointer is the arrow while it is shown
// and afterwards the one set before.
int16_t ShowMessageBox(const std::string& text);
int16_t ShowMessageBox(const std::string& text, int16_t options);
int16_t ShowMessageBox(const std::string& text, int16_t options, const std::string& title);

// Closes the box shown now, if any: its ShowMessageBox returns 0.
void UnloadMessageBox();

// The box shown last, while it is shown; nullptr otherwise.
ui::frmMessageBox* CurrentMessageBox();

// The code of the button that the options make the default one.
int16_t DefaultButtonCode(int16_t options);

}  // namespace modMessageBox
