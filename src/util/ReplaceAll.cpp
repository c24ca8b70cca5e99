#include "util/ReplaceAll.h"

#include <cstdint>
#include <string_view>

#include "automation/AutomationError.h"
#include "platform/Text.h"

namespace modUtilities {

namespace {

constexpr std::size_t kLargestPosition = 32767;

// The length of UTF-8 text in UTF-16 code units, the unit of text positions.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        // A four-byte character lies outside the basic plane and takes two units.
        if (!platform::IsUtf8ContinuationByte(c))
            units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

std::string ReplaceAll(const std::string& sText, const std::string& sSearch,
                       const std::string& sReplacement) {
    if (sSearch.empty()) return sText;
    const std::size_t searchUnits = Utf16Length(sSearch);
    std::string result;
    std::size_t start = 0;      // byte offset where the search goes on
    std::size_t startUnit = 1;  // the same place as a 1-based position
    for (auto match = sText.find(sSearch, start); match != std::string::npos;
         match = sText.find(sSearch, start)) {
        const std::size_t matchUnit =
            startUnit + Utf16Length(std::string_view(sText).substr(start, match - start));
        if (matchUnit > kLargestPosition || matchUnit + searchUnits > kLargestPosition) {
            automation::RaiseError(automation::err::Overflow);
        }
        result.append(sText, start, match - start);
        result += sReplacement;
        start = match + sSearch.size();
        startUnit = matchUnit + searchUnits;
    }
    result.append(sText, start, std::string::npos);
    return result;
}

}  // namespace modUtilities
