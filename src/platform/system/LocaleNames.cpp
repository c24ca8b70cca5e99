#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/system/Locale.h"
#include "platform/system/LocaleIds.h"
#include "platform/system/Text.h"

// POSIX locale names to Windows locale ids: the same on every system.
namespace platform {

namespace {

// The script subtag of a POSIX modifier such as "latin" in sr_RS@latin.
std::string_view ScriptOfModifier(std::string_view modifier) {
    static constexpr std::pair<std::string_view, std::string_view> scripts[] = {
        {"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"}, {"arabic", "Arab"}};
    for (const auto& [name, script] : scripts) {
        if (EqualsIgnoreCase(modifier, name)) return script;
    }
    return {};
}

// The locale of a language named without its country: the language's main locale.
std::optional<int32_t> LanguageDefault(std::string_view language) {
    // Where the main locale is not the one with the lowest id.
    static constexpr std::pair<std::string_view, int32_t> defaults[] = {
        {"zh", 2052}, {"pt", 2070}, {"es", 3082}};
    for (const auto& [name, lcid] : defaults) {
        if (EqualsIgnoreCase(language, name)) return lcid;
    }
    // Otherwise the locale with the lowest id among those of the language (its default
    // sublanguage): "de" gives de-DE, "sr" sr-Latn-CS.
    std::optional<int32_t> lowest;
    for (const LocaleId& entry : LocaleIds()) {
        const std::string_view entryLanguage = entry.name.substr(0, entry.name.find('-'));
        if (EqualsIgnoreCase(entryLanguage, language) && (!lowest || entry.lcid < *lowest)) {
            lowest = entry.lcid;
        }
    }
    return lowest;
}

// The locale of language and country with some script, when the list names the pair only with
// a script ("uz_UZ" is uz-Latn-UZ); the lowest id when there are several.
std::optional<int32_t> AnyScript(std::string_view language, std::string_view country) {
    std::optional<int32_t> lowest;
    for (const LocaleId& entry : LocaleIds()) {
        const std::string_view name = entry.name;
        // language-Xxxx-CC
        if (name.size() != language.size() + 6 + country.size()) continue;
        if (!StartsWithIgnoreCase(name, language) || name[language.size()] != '-') continue;
        if (name[language.size() + 5] != '-') continue;
        if (!EqualsIgnoreCase(name.substr(language.size() + 6), country)) continue;
        if (!lowest || entry.lcid < *lowest) lowest = entry.lcid;
    }
    return lowest;
}

}  // namespace

int32_t LocaleNameToLCID(const std::string& name) {
    // language[_COUNTRY][.codeset][@modifier]
    const std::string_view full = name;
    const std::string_view base = full.substr(0, full.find_first_of(".@"));
    const auto at = full.find('@');
    const std::string_view modifier =
        at == std::string_view::npos ? std::string_view() : full.substr(at + 1);
    // "de_DE", or "de-DE" as the locale ids themselves write it.
    const auto separator = base.find_first_of("_-");
    std::string language(base.substr(0, separator));
    std::string country(separator == std::string_view::npos ? std::string_view()
                                                            : base.substr(separator + 1));
    // Older language codes that locale names still use.
    static constexpr std::pair<std::string_view, std::string_view> renamed[] = {
        {"no", "nb"}, {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"tl", "fil"}};
    for (const auto& [old, current] : renamed) {
        if (EqualsIgnoreCase(language, old)) language = current;
    }
    if (language.empty()) return 1033;
    // Serbian without its country is Serbian of Serbia, in the script that the modifier names.
    if (country.empty() && EqualsIgnoreCase(language, "sr")) country = "RS";

    if (!country.empty()) {
        if (const auto script = ScriptOfModifier(modifier); !script.empty()) {
            const std::string scripted = language + "-" + std::string(script) + "-" + country;
            if (const auto lcid = FindLocaleId(scripted)) return *lcid;
        }
        if (EqualsIgnoreCase(modifier, "valencia")) {
            if (const auto lcid = FindLocaleId(language + "-" + country + "-valencia")) {
                return *lcid;
            }
        }
        if (const auto lcid = FindLocaleId(language + "-" + country)) return *lcid;
        // Serbian without @latin is written in Cyrillic, as the POSIX locales name it.
        if (EqualsIgnoreCase(language, "sr")) {
            if (const auto lcid = FindLocaleId("sr-Cyrl-" + country)) return *lcid;
        }
        if (const auto lcid = AnyScript(language, country)) return *lcid;
    }
    // A language without its country, or with one the list does not name for it.
    return LanguageDefault(language).value_or(1033);
}

}  // namespace platform
