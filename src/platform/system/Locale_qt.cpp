#include "platform/system/Locale.h"

#include <QLocale>
#include <cstdlib>
#include <utility>

#include "platform/system/LocaleForTesting.h"

namespace platform {

namespace {
std::optional<std::string>& SeparatorOverride() {
    static std::optional<std::string> separator;
    return separator;
}
}  // namespace

std::string DecimalSeparator() {
    if (const auto& s = SeparatorOverride()) return *s;
    return QLocale::system().decimalPoint().toStdString();
}

void SetDecimalSeparatorOverride(std::optional<std::string> separator) {
    SeparatorOverride() = std::move(separator);
}

int32_t GetUserDefaultLCID() {
    // Every string lookup asks for the user's language: the last name's id is kept, so the
    // table is searched again only when the environment names another locale.
    static std::string lastName;
    static int32_t lastId = 1033;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value == nullptr || *value == '\0') continue;
        if (value != lastName) {
            lastId = LocaleNameToLCID(value);
            lastName = value;
        }
        return lastId;
    }
    return 1033;
}

}  // namespace platform
