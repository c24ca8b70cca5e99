#pragma once

#include <cstdint>
#include <string>

#include "automation/Variant.h"

// Typed values read from a text of fields separated by "|", numbered from 0. None of these
// raises: an error gives the default.
namespace modUtilities {

// The field, or the default when it is empty or past the last field: ("a|b|c", 2) -> "c".
std::string GetField(const std::string& sText, int16_t nField, const std::string& sDefault);

// The field as a number in the regional format, rounded half to even; the default when it is
// no number or out of range.
int32_t GetFieldLong(const std::string& sText, int16_t nField, int32_t lDefault);
int16_t GetFieldInt(const std::string& sText, int16_t nField, int16_t nDefault);

// True exactly when the field is "TRUE" in any case.
bool GetFieldBool(const std::string& sText, int16_t nField, bool bDefault);

// The value as a Boolean: numbers other than 0 and "True" are true; Null and anything that
// cannot be converted are false.
bool ToBoolean(const automation::Variant& vValue);

}  // namespace modUtilities
