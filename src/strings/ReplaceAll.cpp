/*
 * Replaces each non-overlapping match, left to right, by copying the text before the match and
 * then the replacement. Alongside the byte offset it keeps the match's 1-based position in UTF-16
 * units, so that a position past 16 bits raises overflow (6).
 */
#include "strings/ReplaceAll.h"

#include <cstdint>
#include <string_view>

#include "automation/AutomationError.h"
#include "platform/system/Text.h"

namespace modUtilities {

namespace {

constexpr std::size_t kLargestPosition = 32767;

}  // namespace

std::string ReplaceAll(const std::string& sText, const std::string& sSearch,
                       const std::string& sReplacement) {
    // std::string::find matches an empty string at the start offset every time, so without this
    // return the loop would never end.
    if (sSearch.empty()) return sText;
    const std::size_t searchUnits = platform::Utf16Length(sSearch);
    std::string result;
    std::size_t start = 0;      // byte offset where the search goes on
    std::size_t startUnit = 1;  // the same place as a 1-based position
    for (auto match = sText.find(sSearch, start); match != std::string::npos;
         match = sText.find(sSearch, start)) {
        // Only the units between the previous match's end and this match are counted, so the text
        // is not recounted from its start for each match.
        const std::size_t matchUnit =
            startUnit + platform::Utf16Length(std::string_view(sText).substr(start, match - start));
        // The second test checks the position just after the match: a two-unit search found at
        // 32766 gives 32766 + 2 = 32768 and raises.
        if (matchUnit > kLargestPosition || matchUnit + searchUnits > kLargestPosition) {
            automation::RaiseError(automation::err::Overflow);
        }
        result.append(sText, start, match - start);
        result += sReplacement;
        // Searching resumes after the match, so the inserted replacement is never scanned.
        start = match + sSearch.size();
        startUnit = matchUnit + searchUnits;
    }
    // This appends the tail after the last match, or the whole text when nothing matched.
    result.append(sText, start, std::string::npos);
    return result;
}

}  // namespace modUtilities
