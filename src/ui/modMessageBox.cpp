/*
 * Sends each message-box call to one of three answers. An installed presenter answers first; where
 * no windows can be shown, a line goes to standard error and the default button's code is
 * returned; otherwise a new frmMessageBox is shown modally. A ShowingScope around each shown box
 * sets the arrow pointer and records the box in theMessageBox, so UnloadMessageBox and
 * CurrentMessageBox can reach it. The scope undoes both when the show ends, including by an
 * exception.
 */
#include "ui/modMessageBox.h"

#include <iostream>
#include <memory>
#include <vector>

#include "platform/forms/Screen.h"
#include "platform/system/Process.h"
#include "ui/MessageBoxButtons.h"
#include "ui/frmMessageBox.h"
#include "ui/modMessageBoxForTesting.h"

namespace modMessageBox {

namespace {

// A function-local static, so the presenter exists on first use whatever the order of static
// initialization.
Presenter& CurrentPresenter() {
    static Presenter presenter;
    return presenter;
}

// The box shown last, while it is shown.
ui::frmMessageBox* theMessageBox = nullptr;

// Shows the arrow while a box is shown, then puts back the pointer that was set before, and
// lets go of the box, however its showing ends.
class ShowingScope {
  public:
    explicit ShowingScope(ui::frmMessageBox& box)
        : m_Box(box), m_PreviousPointer(platform::GetMousePointer()) {
        platform::SetMousePointer(platform::MousePointer::Arrow);
        theMessageBox = &box;
    }
    // Clears the record only if it still names this box, since UnloadMessageBox may already have
    // cleared it.
    ~ShowingScope() {
        if (theMessageBox == &m_Box) theMessageBox = nullptr;
        platform::SetMousePointer(m_PreviousPointer);
    }
    ShowingScope(const ShowingScope&) = delete;
    ShowingScope& operator=(const ShowingScope&) = delete;

  private:
    ui::frmMessageBox& m_Box;
    platform::MousePointer m_PreviousPointer;
};

}  // namespace

// A requested default beyond the set's buttons falls back to the first button, as the window does.
int16_t DefaultButtonCode(int16_t options) {
    const std::vector<MessageBoxButton> buttons = ButtonsOfSet(options);
    const int field = options & MessageBoxOptions::DefaultButtonMask;
    if (field == MessageBoxOptions::DefaultButton2 && buttons.size() >= 2) return buttons[1].code;
    if (field == MessageBoxOptions::DefaultButton3 && buttons.size() >= 3) return buttons[2].code;
    return buttons[0].code;
}

int16_t ShowMessageBox(const std::string& text) {
    return ShowMessageBox(text, MessageBoxOptions::OKOnly);
}

int16_t ShowMessageBox(const std::string& text, int16_t options) {
    return ShowMessageBox(text, options, platform::ExecutableName());
}

int16_t ShowMessageBox(const std::string& text, int16_t options, const std::string& title) {
    if (const Presenter& presenter = CurrentPresenter()) return presenter(text, options, title);
    if (!platform::WindowsAvailable()) {
        std::cerr << title << ": " << text << '\n';
        return DefaultButtonCode(options);
    }
    // Declared before the scope, so the scope ends first and theMessageBox is cleared before the
    // box is destroyed.
    const auto box = std::make_unique<ui::frmMessageBox>();
    const ShowingScope showing(*box);
    return box->Initialize(text, options, title);
}

void UnloadMessageBox() {
    if (theMessageBox == nullptr) return;
    ui::frmMessageBox* box = theMessageBox;
    // Cleared before Unload, so the ending show's ShowingScope finds a different value and leaves
    // it alone.
    theMessageBox = nullptr;
    box->Unload();
}

ui::frmMessageBox* CurrentMessageBox() {
    return theMessageBox;
}

void SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

}  // namespace modMessageBox
