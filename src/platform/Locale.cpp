/*
 * Answers locale questions from the environment. The decimal separator comes from a process-wide
 * override when one is set, and from the system locale otherwise. A numeric locale identifier is
 * mapped from POSIX locale names through fixed tables.
 */
#include "platform/Locale.h"

#include <QLocale>
#include <cstdlib>
#include <map>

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

int32_t LocaleNameToLCID(const std::string& name) {
    // "ll_CC.codeset@modifier" -> "ll_CC"
    std::string base = name.substr(0, name.find_first_of(".@"));
    // Exact language and country pairs are looked up first, for example "de_AT.UTF-8@euro" cut to
    // "de_AT". "nb_NO" and "no_NO" share a value.
    static const std::map<std::string, int32_t> byName = {
        {"zh_CN", 2052}, {"zh_TW", 1028}, {"da_DK", 1030}, {"nl_NL", 1043}, {"nl_BE", 2067},
        {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_IE", 6153},
        {"en_NZ", 5129}, {"fr_FR", 1036}, {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108},
        {"de_DE", 1031}, {"de_AT", 3079}, {"de_CH", 2055}, {"it_IT", 1040}, {"it_CH", 2064},
        {"ja_JP", 1041}, {"ko_KR", 1042}, {"nb_NO", 1044}, {"no_NO", 1044}, {"nn_NO", 2068},
        {"pt_BR", 1046}, {"pt_PT", 2070}, {"es_ES", 3082}, {"es_MX", 2058}, {"sv_SE", 1053},
    };
    if (const auto it = byName.find(base); it != byName.end()) return it->second;
    // A language without its country: the language's main locale.
    static const std::map<std::string, int32_t> byLanguage = {
        {"zh", 2052}, {"da", 1030}, {"nl", 1043}, {"en", 1033}, {"fr", 1036},
        {"de", 1031}, {"it", 1040}, {"ja", 1041}, {"ko", 1042}, {"nb", 1044},
        {"no", 1044}, {"nn", 2068}, {"pt", 2070}, {"es", 3082}, {"sv", 1053},
    };
    // The part before '_': "de_LU" is not in the first table, so "de" gives the same value as
    // "de_DE".
    const std::string language = base.substr(0, base.find('_'));
    if (const auto it = byLanguage.find(language); it != byLanguage.end()) return it->second;
    // Unknown names, including "C" and "POSIX", fall back to the same value as en_US.
    return 1033;
}

int32_t GetUserDefaultLCID() {
    // Checked in this order; an unset or empty variable is skipped, so LANG counts only when the
    // other two give nothing.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') return LocaleNameToLCID(value);
    }
    return 1033;
}

}  // namespace platform
