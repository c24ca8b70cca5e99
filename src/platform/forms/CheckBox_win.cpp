/*
 * Backs CheckBox with a Win32 BUTTON window whose check state the system keeps.
 */
#include "platform/forms/CheckBox.h"

#include "platform/forms/Form.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

CheckBox::CheckBox(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::CheckBox, std::move(name), index) {
    // BS_AUTOCHECKBOX has the system toggle the check on each click, and WS_TABSTOP puts the box
    // in the form's Tab order.
    MakeChildWindow(parent, this, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP);
    Apply();
}

void CheckBox::SetCaption(std::string caption) {
    m_sCaption = std::move(caption);
    Apply();
}

bool CheckBox::Checked() const {
    const HWND window = Internals().window;
    // False when there is no window; only BST_CHECKED counts as checked.
    return window != nullptr && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
    if (const HWND window = Internals().window)
        SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::Apply() {
    Control::Apply();
    ApplyWindowText(Internals(), WideFromUtf8(m_sCaption));
}

}  // namespace platform
