/*
 * Reads and writes single INI values through the profile routines.
 */
#include "settings/IniValue.h"

#include "platform/profile/Profile.h"

namespace modUtilities {

std::string ReadIniValue(const std::string& sFile, const std::string& sSection,
                         const std::string& sKey) {
    std::string buffer;
    const uint32_t n = platform::GetPrivateProfileString(sSection, sKey, "", buffer, 4096, sFile);
    // n is the number of characters the read returned, so the result stops there and not at the
    // end of the buffer.
    return buffer.substr(0, n);
}

int16_t WriteIniValue(const std::string& sFile, const std::string& sSection,
                      const std::string& sKey, const std::string& sValue) {
    return platform::WritePrivateProfileString(sSection, sKey, sValue, sFile) ? 1 : 0;
}

}  // namespace modUtilities
