/*
 * Helpers for numbers that are typed or held as text. They cover a text box key filter, a decimal
 * pattern builder and millimetre/inch conversion. The filter and the separator check both read the
 * regional format by formatting the number -1.1.
 */
#include "util/NumberText.h"

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "platform/system/Sound.h"

namespace modUtilities {

namespace {

constexpr int16_t kBackspace = 8;
constexpr double kMillimetresPerInch = 25.4;

// The regional decimal separator, as the number -1.1 shows it.
char DecimalSeparator() {
    // Any form other than "-1.1" is taken to mean the separator is a comma.
    return automation::CStr(automation::Variant(-1.1)) == "-1.1" ? '.' : ',';
}

bool Holds(const std::string& text, char c) {
    return text.find(c) != std::string::npos;
}

}  // namespace

void FilterNumericKey(int16_t& KeyAscii, const TextBoxState& txtBox, bool bAllowNegative,
                      bool bAllowDecimal) {
    const char separator = DecimalSeparator();
    const char c = static_cast<char>(KeyAscii);
    bool accept;
    // Digits are always let through, wherever the caret is.
    if (KeyAscii >= '0' && KeyAscii <= '9') {
        accept = true;
    } else if (KeyAscii == '-') {
        // A second minus only when typing replaces the first.
        accept = bAllowNegative && txtBox.SelStart == 0 &&
                 !(Holds(txtBox.Text, '-') && !Holds(txtBox.SelText, '-'));
    } else if (KeyAscii == static_cast<unsigned char>(separator)) {
        // A separator is accepted when the text has none, or when the selection holds it so typing
        // replaces it. Text "1,5" with nothing selected rejects a second ",".
        accept = bAllowDecimal && !(Holds(txtBox.Text, c) && !Holds(txtBox.SelText, c));
    } else {
        accept = KeyAscii == kBackspace;
    }
    if (!accept) {
        platform::Beep();
        // Setting the code to 0 swallows the key.
        KeyAscii = 0;
    }
}

std::string DecimalFormat(int16_t nDecimals) {
    if (nDecimals < 0) automation::RaiseError(automation::err::InvalidProcedureCall);
    // For example, 3 gives "0.000", and 0 gives "0." with its point.
    return "0." + std::string(static_cast<std::size_t>(nDecimals), '0');
}

double MillimetresToInches(double dValue) {
    return dValue / kMillimetresPerInch;
}

double InchesToMillimetres(double dValue) {
    return dValue * kMillimetresPerInch;
}

}  // namespace modUtilities
