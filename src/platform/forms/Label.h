#pragma once

#include "platform/forms/Control.h"

namespace platform {

enum class Alignment { Left, Right, Center };

// A text on the form.
class Label : public Control {
  public:
    Label(Form& parent, std::string name, int16_t index);
    const std::string& Caption() const { return m_sCaption; }
    void SetCaption(std::string caption);
    Alignment TextAlignment() const { return m_Alignment; }
    void SetAlignment(Alignment a);
    // The text always breaks into lines that fit the label's width; word wrap is kept for
    // forms that grow a label to its text, which this toolkit does not do.
    bool WordWrap() const { return m_bWordWrap; }
    void SetWordWrap(bool wrap);

  protected:
    void Apply() override;

  private:
    std::string m_sCaption;
    Alignment m_Alignment = Alignment::Left;
    bool m_bWordWrap = true;
};

}  // namespace platform
