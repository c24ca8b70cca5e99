#pragma once

#include <cstdint>
#include <string>

namespace modUtilities {

// The three-letter language code of a locale id; "ENU" for any id not in the table.
std::string GetLanguageCode(int32_t lLanguageID);

}  // namespace modUtilities
