#include "platform/system/Utf16.h"

#include <windows.h>

namespace platform {

std::string Utf8FromUtf16(std::u16string_view text) {
    if (text.empty()) return {};
    // wchar_t is UTF-16 on Windows: the system's wide texts are char16_t texts.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, result.data(), size, nullptr, nullptr);
    return result;
}

}  // namespace platform
