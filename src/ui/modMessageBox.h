#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace modMessageBox {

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
