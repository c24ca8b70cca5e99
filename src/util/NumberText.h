#pragma once

#include <cstdint>
#include <string>

// Numbers held as text.
namespace modUtilities {

// What the key filter reads of a text box: its text, where its selection starts (0-based)
// and the selected text.
struct TextBoxState {
    std::string Text;
    int32_t SelStart = 0;
    std::string SelText;
};

// Lets through digits, backspace, one leading minus (when negatives are allowed) and one
// regional decimal separator (when decimals are allowed). Any other key sounds the beep and
// has its code set to 0.
void FilterNumericKey(int16_t& KeyAscii, const TextBoxState& txtBox, bool bAllowNegative,
                      bool bAllowDecimal);

// "0." followed by n zeros; raises 5 for a negative n.
std::string DecimalFormat(int16_t nDecimals);

double MillimetresToInches(double dValue);
double InchesToMillimetres(double dValue);

}  // namespace modUtilities
