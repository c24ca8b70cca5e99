#pragma once

#include <functional>

#include "platform/forms/Control.h"

namespace platform {

// A push button. The form's default button is pressed by Enter, its cancel button by Esc.
class CommandButton : public Control {
  public:
    CommandButton(Form& parent, std::string name, int16_t index);
    const std::string& Caption() const { return m_sCaption; }
    void SetCaption(std::string caption);
    bool Default() const { return m_bDefault; }
    // Making a button the default one takes the mark from every other button of the form.
    void SetDefault(bool isDefault);
    bool Cancel() const { return m_bCancel; }
    // Likewise for the cancel button.
    void SetCancel(bool isCancel);

    // Runs when the button is clicked (mouse, Enter, Esc, a posted click).
    std::function<void()> onClick;
    // Raises the click event as the toolkit does.
    void RaiseClick();

  protected:
    void Apply() override;

  private:
    friend class Form;
    std::string m_sCaption;
    bool m_bDefault = false;
    bool m_bCancel = false;
};

}  // namespace platform
