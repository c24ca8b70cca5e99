#pragma once

#include <string>

namespace modUtilities {

// The text of a coordinate for a move instruction: the value (the text of a number in the
// regional format) formatted with a pattern such as "0.0000000", with "." as the decimal
// point and without trailing zeros: 12.5 -> "12.5", 10 -> "10", 0.00000004 -> "0".
std::string MoveValueText(const std::string& sValue, const std::string& sPattern);

// Replaces the first regional decimal separator in the text by ".".
std::string FixDecimalPoint(const std::string& sText);

}  // namespace modUtilities
