#include "ui/modMessageBox.h"

#include <iostream>
#include <vector>

namespace modMessageBox {

namespace {

Presenter& CurrentPresenter() {
    static Presenter presenter;
    return presenter;
}

std::vector<int16_t> ButtonCodes(int16_t options) {
    namespace mb = MessageBoxOptions;
    switch (options & mb::ButtonSetMask) {
        case mb::OKCancel:
            return {kOK, kCancel};
        case mb::AbortRetryIgnore:
            return {kAbort, kRetry, kIgnore};
        case mb::YesNoCancel:
            return {kYes, kNo, kCancel};
        case mb::YesNo:
            return {kYes, kNo};
        case mb::RetryCancel:
            return {kRetry, kCancel};
        default:
            return {kOK};
    }
}

}  // namespace

int16_t DefaultButtonCode(int16_t options) {
    const std::vector<int16_t> codes = ButtonCodes(options);
    const int field = options & MessageBoxOptions::DefaultButtonMask;
    if (field == MessageBoxOptions::DefaultButton2 && codes.size() >= 2) return codes[1];
    if (field == MessageBoxOptions::DefaultButton3 && codes.size() >= 3) return codes[2];
    return codes[0];
}

int16_t ShowMessageBox(const std::string& text, int16_t options, const std::string& title) {
    if (const Presenter& presenter = CurrentPresenter()) return presenter(text, options, title);
    std::cerr << title << ": " << text << '\n';
    return DefaultButtonCode(options);
}

void SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

}  // namespace modMessageBox
