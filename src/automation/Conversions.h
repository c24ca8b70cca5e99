#pragma once

#include <cstdint>
#include <string>

#include "automation/Variant.h"

// Conversions with automation semantics. Text is read and written in the user's regional
// format: the decimal separator comes from the platform's locale.
namespace automation {

int16_t CInt(const Variant& v);  // rounds half to even; error 6 out of range, 13 for non-numbers
int32_t CLng(const Variant& v);  // rounds half to even; error 6 out of range, 13 for non-numbers
float CSng(const Variant& v);    // error 6 beyond the single range, infinity and NaN included
double CDbl(const Variant& v);   // error 13 for text that is no number
bool CBool(const Variant& v);    // numbers: nonzero; text: "True", "False" or a number
std::string CStr(const Variant& v);  // numbers in the regional format; Booleans "True"/"False"

// A number as automation writes it: up to `significantDigits` digits, exponent form for very
// small or large values (1E-07, 1E+15), the regional decimal separator.
std::string NumberToText(double value, int significantDigits);

// Text in the regional format read as a number; error 13 when it is none.
double TextToNumber(const std::string& text);

// The object held by a Variant (empty for Nothing); error 13 when it holds something else.
ObjectRef CObj(const Variant& v);

// Booleans cross the automation boundary as -1 and 0.
inline int16_t BoolToAutomation(bool b) {
    return b ? -1 : 0;
}

}  // namespace automation
