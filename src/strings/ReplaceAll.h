#pragma once

#include <string>

namespace modUtilities {

// Every occurrence of the search text replaced, left to right and case-sensitive; matches
// never overlap and the replacement is not searched again. An empty search text leaves the
// text unchanged. Positions are 16 bits wide: a match at or ending past character 32,767
// raises 6.
std::string ReplaceAll(const std::string& sText, const std::string& sSearch,
                       const std::string& sReplacement);

}  // namespace modUtilities
