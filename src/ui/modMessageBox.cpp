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
    switch (options & 0x0F) {
        case 1:
            return {kOK, kCancel};
        case 2:
            return {kAbort, kRetry, kIgnore};
        case 3:
            return {kYes, kNo, kCancel};
        case 4:
            return {kYes, kNo};
        case 5:
            return {kRetry, kCancel};
        default:
            return {kOK};
    }
}

}  // namespace

int16_t DefaultButtonCode(int16_t options) {
    const std::vector<int16_t> codes = ButtonCodes(options);
    const int field = options & 0x300;
    if (field == 0x100 && codes.size() >= 2) return codes[1];
    if (field == 0x200 && codes.size() >= 3) return codes[2];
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
