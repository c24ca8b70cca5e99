#pragma once

// Test seam of the message box: a stand-in that answers instead of the window.
#include <cstdint>
#include <functional>
#include <string>

namespace modMessageBox {

// Who answers a message box: the operator at a dialog, or a stand-in that presses a button.
using Presenter =
    std::function<int16_t(const std::string& text, int16_t options, const std::string& title)>;
// Installs a presenter, which answers instead of the box; an empty one restores the box.
// Where no windows can be shown the message goes to standard error and the default button
// answers.
void SetPresenter(Presenter presenter);

}  // namespace modMessageBox
