/*
 * Lists, copies and clears whole INI files through the profile routines. ReadNameList turns one
 * listing call into a file's section names or one section's key names. CopyIniFile walks the
 * sections and then each section's keys, moving each value with ReadIniValue and WriteIniValue,
 * and ClearIniFile removes each listed section. Both whole-file operations return at once when
 * AnyFileMatches finds nothing for the path.
 */
#include "settings/IniFile.h"

#include <optional>
#include <string_view>

#include "platform/profile/Profile.h"
#include "platform/system/FileSystem.h"
#include "settings/IniValue.h"

namespace modUtilities {

namespace {

constexpr uint32_t kListSize = 4096;

// Splits the list that the profile routine returns: each name ends with a NUL, and a name
// that the buffer cut has no NUL and is left out.
int16_t ReadNameList(const std::optional<std::string>& section, const std::string& sFile,
                     std::vector<std::string>& sNames) {
    std::string buffer;
    const uint32_t n =
        platform::GetPrivateProfileString(section, std::nullopt, "", buffer, kListSize, sFile);
    if (n == 0) return 0;
    const std::string_view kept = std::string_view(buffer).substr(0, n);
    int16_t i = 0;
    // Only text that ends in a NUL becomes a name: "a\0bc\0" gives "a" and "bc" with a count of 2,
    // and a cut "a\0bc" gives only "a".
    for (std::size_t start = 0, nul = kept.find('\0'); nul != std::string_view::npos;
         start = nul + 1, nul = kept.find('\0', start)) {
        // Resizing to one more for each name leaves the array with exactly as many entries as the
        // count whenever a name is found.
        sNames.resize(static_cast<std::size_t>(i) + 1);
        sNames[static_cast<std::size_t>(i)] = kept.substr(start, nul - start);
        ++i;
    }
    return i;
}

}  // namespace

int16_t GetIniSections(const std::string& sFile, std::vector<std::string>& sNames) {
    return ReadNameList(std::nullopt, sFile, sNames);
}

int16_t GetIniKeys(const std::string& sFile, const std::string& sSection,
                   std::vector<std::string>& sNames) {
    return ReadNameList(sSection, sFile, sNames);
}

void CopyIniFile(const std::string& sSourceFile, const std::string& sTargetFile) {
    if (!platform::AnyFileMatches(sSourceFile)) return;
    std::vector<std::string> sections;
    const int16_t sectionCount = GetIniSections(sSourceFile, sections);
    for (int16_t s = 0; s < sectionCount; ++s) {
        const std::string& section = sections[static_cast<std::size_t>(s)];
        std::vector<std::string> keys;
        const int16_t keyCount = GetIniKeys(sSourceFile, section, keys);
        for (int16_t k = 0; k < keyCount; ++k) {
            const std::string& key = keys[static_cast<std::size_t>(k)];
            // Each value passes through ReadIniValue, so it is read with that function's 4096
            // size.
            WriteIniValue(sTargetFile, section, key, ReadIniValue(sSourceFile, section, key));
        }
    }
}

void ClearIniFile(const std::string& sFile) {
    if (!platform::AnyFileMatches(sFile)) return;
    std::vector<std::string> sections;
    const int16_t count = GetIniSections(sFile, sections);
    for (int16_t s = 0; s < count; ++s) {
        platform::WritePrivateProfileString(sections[static_cast<std::size_t>(s)], std::nullopt,
                                            std::nullopt, sFile);
    }
}

}  // namespace modUtilities
