#pragma once

#include <cstdint>
#include <string>

// The three-letter language codes that name the language libraries, the help files and the
// language-specific registry values. The settings, the string module and the help files all
// use them, so the table lives at the bottom of the layers.
namespace platform {

// The three-letter language code of a locale id; "ENU" for any id not in the table.
std::string GetLanguageCode(int32_t lLanguageID);

}  // namespace platform

namespace modUtilities {
using platform::GetLanguageCode;
}  // namespace modUtilities
