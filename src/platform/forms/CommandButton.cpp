#include "platform/forms/CommandButton.h"

#include "platform/forms/Form.h"

// The parts of CommandButton that are the same for every toolkit back end: the click and the
// properties that only keep a value and ask the back end to show it (CommandButton::Apply).

namespace platform {

void CommandButton::RaiseClick() {
    // The handler may unload the form and this button with it: run a copy.
    const std::function<void()> handler = onClick;
    if (handler) handler();
}

void CommandButton::SetCaption(std::string caption) {
    m_sCaption = std::move(caption);
    Apply();
}

void CommandButton::SetDefault(bool isDefault) {
    if (isDefault) {
        for (Control* c : Parent().Controls()) {
            if (c != this && c->Kind() == ControlKind::CommandButton) {
                auto* other = static_cast<CommandButton*>(c);
                if (other->m_bDefault) {
                    other->m_bDefault = false;
                    other->Apply();
                }
            }
        }
    }
    m_bDefault = isDefault;
    Apply();
}

void CommandButton::SetCancel(bool isCancel) {
    if (isCancel) {
        for (Control* c : Parent().Controls()) {
            if (c != this && c->Kind() == ControlKind::CommandButton)
                static_cast<CommandButton*>(c)->m_bCancel = false;
        }
    }
    m_bCancel = isCancel;
}

}  // namespace platform
