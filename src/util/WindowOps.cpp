#include "util/WindowOps.h"

#include "automation/Conversions.h"
#include "platform/forms/Color.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/WindowsApi.h"
#include "platform/system/Text.h"

namespace modUtilities {

namespace {

// A twips value as a 16-bit integer: rounded half to even, overflow (6) out of range.
int16_t ToInt16(double twips) {
    return automation::CInt(automation::Variant(twips));
}

}  // namespace

int32_t BringToFront(int32_t hwnd) {
    return platform::SetForegroundWindow(hwnd);
}

void FindWindowByCaption(const std::string& caption, int32_t& hwnd) {
    hwnd = platform::FindWindowA(nullptr, caption.c_str());
}

void CenterForm(platform::Form& form) {
    form.Move((platform::ScreenWidthTwips() - form.Width()) / 2,
              (platform::ScreenHeightTwips() - form.Height()) / 2);
}

void FitFormOnScreen(platform::Form& form, int16_t& left, int16_t& top, int16_t& width,
                     int16_t& height) {
    const double screenWidth = platform::ScreenWidthTwips();
    const double screenHeight = platform::ScreenHeightTwips();
    // The caller's variables follow each rule as it is applied, also when a later one fails.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (width > screenWidth) width = ToInt16(screenWidth);
    if (height > screenHeight) height = ToInt16(screenHeight);
    // The sums are 16-bit values too: a window reaching past 32,767 twips is an overflow.
    if (ToInt16(static_cast<double>(left) + width) > screenWidth) {
        left = ToInt16(screenWidth - width);
    }
    if (ToInt16(static_cast<double>(top) + height) > screenHeight) {
        top = ToInt16(screenHeight - height);
    }
    form.Move(left, top, width, height);
}

void EnableControl(platform::Control* control, bool enabled) {
    // A control without an enabled state (a line, an image list) keeps its looks: a line's
    // colour is its BackColor.
    if (control == nullptr || !control->HasEnabledState()) return;
    control->SetEnabled(enabled);
    control->SetBackColor(enabled ? platform::SystemColor::WindowBackground
                                  : platform::SystemColor::ButtonFace);
}

void SelectText(platform::TextBox& box, bool selectAll) {
    box.SetSelStart(0);
    box.SetSelLength(selectAll ? static_cast<int32_t>(platform::Utf16Length(box.Text())) : 0);
}

}  // namespace modUtilities
