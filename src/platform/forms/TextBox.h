#pragma once

#include "platform/forms/Control.h"

namespace platform {

// A one-line text field.
class TextBox : public Control {
  public:
    TextBox(Form& parent, std::string name, int16_t index);
    std::string Text() const;
    void SetText(const std::string& text);
    // Selection in characters.
    int32_t SelStart() const;
    int32_t SelLength() const;
    void SetSelStart(int32_t start);
    void SetSelLength(int32_t length);
};

}  // namespace platform
