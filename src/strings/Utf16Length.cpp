/*
 * Counts UTF-16 units by skipping continuation bytes and counting any lead byte of 0xF0 or above
 * as two units.
 */
#include "strings/Utf16Length.h"

#include "platform/Text.h"

namespace modStringRes {

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        if (platform::IsUtf8ContinuationByte(c)) continue;
        units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace modStringRes
