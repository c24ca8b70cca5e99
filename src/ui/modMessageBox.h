#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// Shows the program's modal message box and returns the code of the pressed button.
// Options and codes are those of the standard Windows message box.
int16_t ShowMessageBox(const std::string& text, int16_t options, const std::string& title);

// The code of the button that the options make the default one.
int16_t DefaultButtonCode(int16_t options);

// Who answers a message box: the operator at a dialog, or a stand-in that presses a button.
using Presenter =
    std::function<int16_t(const std::string& text, int16_t options, const std::string& title)>;
// Installs a presenter; an empty one restores the built-in one, which writes the message
// to standard error and presses the default button.
void SetPresenter(Presenter presenter);

}  // namespace modMessageBox
