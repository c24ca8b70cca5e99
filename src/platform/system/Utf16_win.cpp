/*
 * Converts between UTF-8 and the system's UTF-16 with the Win32 code-page routines, each in two
 * calls: one without a buffer that returns the size needed, then one that fills a string of that
 * size.
 */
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

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), size);
    return result;
}

// Uses the char16_t path, since on Windows wchar_t is a 16-bit UTF-16 unit.
std::string Utf8FromWide(std::wstring_view text) {
    return Utf8FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace platform
