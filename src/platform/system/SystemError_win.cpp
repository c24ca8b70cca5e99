#include "platform/system/SystemError.h"

#include <windows.h>

#include "platform/system/Utf16.h"

namespace platform {

namespace {

// The message of an error number in one language; empty when the system has none.
std::string MessageIn(DWORD error, WORD language) {
    wchar_t* text = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the system's buffer.
    const DWORD length = FormatMessageW(flags, nullptr, error, language,
                                        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return {};
    std::string message =
        Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
    LocalFree(text);
    return message;
}

}  // namespace

std::string SystemErrorText(int error) {
    // English first, so that messages read the same everywhere; the system's neutral choice
    // where English texts are not installed.
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
    const auto number = static_cast<DWORD>(error);
    std::string text = MessageIn(number, english);
    if (text.empty()) text = MessageIn(number, neutral);
    // The system's messages are sentences that end in a full stop and a line end; callers put
    // the text after a colon, as the POSIX descriptions are.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return !text.empty() ? text : "error " + std::to_string(error);
}

}  // namespace platform
