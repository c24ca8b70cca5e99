#pragma once

#include <string>
#include <string_view>

// The system's wide texts (UTF-16) and the program's (UTF-8), converted at the boundary of the
// Win32 back end.
namespace platform {

// The UTF-8 text of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// The UTF-16 text of UTF-8 text, as the system's wide (...W) calls take it; a byte that is not
// well-formed UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The UTF-8 text of a wide text that the system gave.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace platform
