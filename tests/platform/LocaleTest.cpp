/*
 * Checks how locale names map to numeric Windows locale ids on every platform. LocaleNameToLCID
 * takes POSIX-style names with a codeset and modifier, and falls back from country to language and
 * then to a default. FindLocaleId looks up only the listed names that carry a region. LocaleIds is
 * the table that both lookups must agree with.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/system/Locale.h"
#include "platform/system/LocaleIds.h"

// Fallbacks traced by these cases: "de_XX.UTF-8" names no listed country, so German's main locale
// 1031 results. "xx_YY", "C", "POSIX", "" and "_DE" give no known language and fall to 1033, the
// same id as "en_US". A hyphen separates language and country as an underscore does.
TEST(Locale, PosixNamesMapToTheWindowsLocaleIds) {
    const std::pair<const char*, int32_t> cases[] = {
        // Names outside the few that the program has languages for.
        {"tr_TR.UTF-8", 0x041F},
        {"cy_GB.UTF-8", 0x0452},
        {"sw_KE", 0x0441},
        {"ar_SA.UTF-8", 0x0401},
        {"en_IN", 0x4009},
        {"es_US.UTF-8", 0x540A},
        {"zh_HK.UTF-8", 0x0C04},
        {"ca_ES.UTF-8", 0x0403},
        {"tr", 0x041F},
        // Modifiers name a script or a variant; others are ignored.
        {"sr_RS.UTF-8@latin", 0x241A},
        {"sr_RS", 0x281A},
        {"sr_ME", 0x301A},
        {"uz_UZ@cyrillic", 0x0843},
        {"uz_UZ.UTF-8", 0x0443},
        {"ca_ES.UTF-8@valencia", 0x0803},
        {"be_BY@latin", 0x0423},
        {"de_DE@euro", 1031},
        {"az_AZ", 0x042C},
        {"sr", 0x281A},
        {"sr@latin", 0x241A},
        {"sr@cyrillic", 0x281A},
        {"de-DE", 1031},
        {"iw_IL.UTF-8", 0x040D},
        {"in_ID", 0x0421},
        {"tl_PH.UTF-8", 0x0464},
        // The names and languages that the program has always known.
        {"zh_CN", 2052},
        {"zh_TW", 1028},
        {"da_DK", 1030},
        {"nl_NL", 1043},
        {"nl_BE", 2067},
        {"en_US", 1033},
        {"en_GB", 2057},
        {"en_AU", 3081},
        {"en_CA", 4105},
        {"en_IE", 6153},
        {"en_NZ", 5129},
        {"fr_FR", 1036},
        {"fr_BE", 2060},
        {"fr_CA", 3084},
        {"fr_CH", 4108},
        {"de_DE", 1031},
        {"de_AT", 3079},
        {"de_CH", 2055},
        {"it_IT", 1040},
        {"it_CH", 2064},
        {"ja_JP", 1041},
        {"ko_KR", 1042},
        {"nb_NO", 1044},
        {"no_NO", 1044},
        {"nn_NO", 2068},
        {"pt_BR", 1046},
        {"pt_PT", 2070},
        {"es_ES", 3082},
        {"es_MX", 2058},
        {"sv_SE", 1053},
        {"zh", 2052},
        {"da", 1030},
        {"nl", 1043},
        {"en", 1033},
        {"fr", 1036},
        {"de", 1031},
        {"it", 1040},
        {"ja", 1041},
        {"ko", 1042},
        {"nb", 1044},
        {"no", 1044},
        {"nn", 2068},
        {"pt", 2070},
        {"es", 3082},
        {"sv", 1053},
        // A country the list does not name for the language: the language's main locale.
        {"de_XX.UTF-8", 1031},
        {"en_XX", 1033},
        // Unknown languages and the C locale.
        {"xx_YY", 1033},
        {"C", 1033},
        {"C.UTF-8", 1033},
        {"POSIX", 1033},
        {"", 1033},
        {"_DE", 1033},
    };
    // The name is streamed into any failure so the wrong row can be found.
    for (const auto& [name, lcid] : cases)
        EXPECT_EQ(platform::LocaleNameToLCID(name), lcid) << name;
}

TEST(Locale, EveryListedNameFindsItsOwnId) {
    // A lower bound on the table's size, so a shortened list fails here rather than passing with
    // fewer names.
    ASSERT_GT(platform::LocaleIds().size(), 250u) << "the complete list";
    for (const auto& entry : platform::LocaleIds()) {
        EXPECT_EQ(platform::FindLocaleId(entry.name), entry.lcid) << entry.name;
        std::string lower(entry.name);
        // Lowers only ASCII A to Z, which shows that the lookup ignores letter case.
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        EXPECT_EQ(platform::FindLocaleId(lower), entry.lcid) << lower;
    }
    EXPECT_EQ(platform::FindLocaleId("tr-TR"), 0x041F);
    // LocaleNameToLCID maps the bare language "tr" to 0x041F, but FindLocaleId accepts a language
    // only together with its region.
    EXPECT_EQ(platform::FindLocaleId("tr"), std::nullopt) << "specific locales only";
    EXPECT_EQ(platform::FindLocaleId("xx-YY"), std::nullopt);
}
