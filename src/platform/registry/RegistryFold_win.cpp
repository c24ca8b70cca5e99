// The case folding of registry names on Windows: the system's upper case of each character.
#include <windows.h>

#include "platform/registry/RegistryStore.h"
#include "platform/system/Text.h"

namespace platform {

std::string FoldRegName(const std::string& name) {
    // The system's upper case of each character, whatever the user's locale (the invariant
    // one): a character whose capital is several characters (ß, ﬁ) stays as it is, so "Straße"
    // and "STRASSE" remain two names, as the registry compares them.
    const std::u16string units = Utf8ToUtf16(name);
    if (units.empty()) return {};
    std::u16string upper(units.size(), u'\0');
    const auto* from = reinterpret_cast<const wchar_t*>(units.data());
    auto* to = reinterpret_cast<wchar_t*>(upper.data());
    const int length = static_cast<int>(units.size());
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, from, length, to, length, nullptr,
                        nullptr, 0) != length) {
        return name;
    }
    return Utf16ToUtf8(upper);
}

}  // namespace platform
