// The case folding of registry names on Linux: Qt's upper case of each character.
#include <QChar>

#include "platform/registry/RegistryStore.h"
#include "platform/system/Text.h"

namespace platform {

std::string FoldRegName(const std::string& name) {
    // One character at a time, as the registry compares names: a character whose capital is
    // several characters (ß, ﬁ) stays as it is, so "Straße" and "STRASSE" remain two names.
    // Through the own converters: Qt's would take a leading U+FEFF for a byte-order mark.
    const std::u16string units = Utf8ToUtf16(name);
    std::u16string upper;
    upper.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (QChar::isHighSurrogate(c) && i + 1 < units.size() &&
            QChar::isLowSurrogate(units[i + 1])) {
            c = QChar::surrogateToUcs4(units[i], units[i + 1]);
            ++i;
        }
        c = QChar::toUpper(c);
        if (QChar::requiresSurrogates(c)) {
            upper += QChar::highSurrogate(c);
            upper += QChar::lowSurrogate(c);
        } else {
            upper += static_cast<char16_t>(c);
        }
    }
    return Utf16ToUtf8(upper);
}

}  // namespace platform
