#pragma once

#include <cstdint>
#include <vector>

namespace modMessageBox {

// A button of the message box: the string number of its caption and the code it returns.
struct MessageBoxButton {
    int32_t captionId;
    int16_t code;
};

// The buttons of the options' button set, left to right. A set that the standard message box
// does not know gets the OK button, so that every box can be closed.
std::vector<MessageBoxButton> ButtonsOfSet(int16_t options);

}  // namespace modMessageBox
