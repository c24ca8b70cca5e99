#include "platform/system/Locale.h"

#include <windows.h>

#include <utility>

#include "platform/system/LocaleForTesting.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {
std::optional<std::string>& SeparatorOverride() {
    static std::optional<std::string> separator;
    return separator;
}

// LOCALE_SDECIMAL is at most three characters and the terminating null.
constexpr int kSeparatorCapacity = 4;
constexpr char kDefaultSeparator[] = ".";
}  // namespace

std::string DecimalSeparator() {
    if (const auto& s = SeparatorOverride()) return *s;
    wchar_t separator[kSeparatorCapacity] = {};
    const int length =
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, kSeparatorCapacity);
    // The length counts the terminating null; 0 when the system cannot say.
    if (length <= 1) return kDefaultSeparator;
    return Utf8FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(separator), length - 1));
}

void SetDecimalSeparatorOverride(std::optional<std::string> separator) {
    SeparatorOverride() = std::move(separator);
}

int32_t GetUserDefaultLCID() {
    return static_cast<int32_t>(::GetUserDefaultLCID());
}

}  // namespace platform
