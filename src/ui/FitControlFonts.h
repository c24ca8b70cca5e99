#pragma once

namespace platform {
class Form;
}

namespace modUtilities {

// Gives the form and every control on it the face of the desktop's default GUI font; each
// control keeps its bold, italic and size, and small sizes are raised to the minimum of the
// user's locale (9 points for Chinese, Japanese and Korean, 8 otherwise). Errors while the
// face is read or the form's font is set pass to the caller; errors of single controls are
// skipped.
void FitControlFonts(platform::Form& form);

}  // namespace modUtilities
