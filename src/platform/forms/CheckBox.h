/*
 * A check box control whose caption is kept here and pushed to the native widget by Apply; its
 * checked state lives only in the widget.
 */
#pragma once

#include "platform/forms/Control.h"

namespace platform {

// A check box with its caption.
class CheckBox : public Control {
  public:
    CheckBox(Form& parent, std::string name, int16_t index);
    const std::string& Caption() const { return m_sCaption; }
    void SetCaption(std::string caption);
    bool Checked() const;
    void SetChecked(bool checked);

  protected:
    void Apply() override;

  private:
    std::string m_sCaption;
};

}  // namespace platform
