#pragma once

#include <string>
#include <string_view>

// The system's wide texts (UTF-16) and the program's (UTF-8), converted at the boundary of the
// Win32 back end.
namespace platform {

// The UTF-8 text of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace platform
