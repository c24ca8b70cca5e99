#pragma once

#include <cstdint>
#include <string>

namespace modUtilities {

// One value of an INI file; empty when the file, the section or the key is missing.
std::string ReadIniValue(const std::string& sFile, const std::string& sSection,
                         const std::string& sKey);

// Writes one value of an INI file; nonzero on success.
int16_t WriteIniValue(const std::string& sFile, const std::string& sSection,
                      const std::string& sKey, const std::string& sValue);

}  // namespace modUtilities
