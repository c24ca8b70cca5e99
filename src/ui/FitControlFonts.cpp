#include "ui/FitControlFonts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "automation/IgnoreErrors.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/WindowsApi.h"
#include "platform/system/Locale.h"

namespace modUtilities {

namespace {

// Module state: the face of the stock default GUI font as last read, and the font settings of
// the control being fitted. A step that fails leaves the record as it was.
std::string g_sDefaultGuiFace;
struct SavedFont {
    bool Bold = false;
    bool Italic = false;
    double Size = 0;
};
SavedFont g_SavedFont;

// User locales whose scripts need at least 9 points to stay legible: Chinese Traditional,
// Japanese, Korean and Chinese Simplified.
bool NeedsLargerMinimum(int32_t lcid) {
    return lcid == 1028 || lcid == 1041 || lcid == 1042 || lcid == 2052;
}

// The face name of the stock default GUI font, read through the form's device context. The
// font that was selected there is selected back, so the form keeps drawing as before.
std::string ReadDefaultGuiFace(const platform::Form& form) {
    const int32_t hdc = form.hDC();
    const int32_t guiFont = platform::GetStockObject(platform::kDefaultGuiFont);
    const int32_t previousFont = platform::SelectObject(hdc, guiFont);
    std::array<char, 80> buffer{};
    platform::GetTextFaceA(hdc, static_cast<int32_t>(buffer.size()), buffer.data());
    platform::SelectObject(hdc, previousFont);
    // The face is the text up to the first NUL; the rest of the buffer is not part of it.
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), end);
}

void FitControl(platform::Control& control) {
    // A line, a timer or an image list has no font to fit.
    if (!control.HasFont()) return;
    using automation::IgnoreAutomationErrors;
    IgnoreAutomationErrors([&] { g_SavedFont.Bold = control.Font().bold; });
    IgnoreAutomationErrors([&] { g_SavedFont.Italic = control.Font().italic; });
    IgnoreAutomationErrors([&] { g_SavedFont.Size = control.Font().size; });
    // Naming another face first makes the control take the new face even when its name is
    // already the default face's.
    IgnoreAutomationErrors([&] { control.SetFontName("Terminal"); });
    IgnoreAutomationErrors([&] { control.SetFontName(g_sDefaultGuiFace); });
    IgnoreAutomationErrors([&] { control.SetFontBold(g_SavedFont.Bold); });
    IgnoreAutomationErrors([&] { control.SetFontItalic(g_SavedFont.Italic); });
    IgnoreAutomationErrors([&] { control.SetFontName(g_sDefaultGuiFace); });
    IgnoreAutomationErrors([&] { control.SetFontSize(g_SavedFont.Size); });
    IgnoreAutomationErrors([&] {
        // Read for each control: the user's locale may change while a form loads.
        if (NeedsLargerMinimum(platform::GetUserDefaultLCID())) {
            if (control.Font().size < 9) control.SetFontSize(9);
        } else if (control.Font().size <= 8) {
            control.SetFontSize(8);
        }
    });
}

}  // namespace

void FitControlFonts(platform::Form& form) {
    g_sDefaultGuiFace = ReadDefaultGuiFace(form);
    form.SetFontName(g_sDefaultGuiFace);
    for (platform::Control* control : form.Controls()) FitControl(*control);
}

}  // namespace modUtilities
