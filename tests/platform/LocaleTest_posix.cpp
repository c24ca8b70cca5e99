/*
 * Checks that GetUserDefaultLCID takes the locale name from the environment, preferring LC_ALL,
 * then LC_MESSAGES, then LANG, and maps it like LocaleNameToLCID. Each case sets all three
 * variables, and the values found at the start are put back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/Locale.h"

// The user's locale on POSIX systems: the environment names it.
namespace {

// One row of the three variables, where nullptr means unset, and the id the row should give.
struct Environment {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int32_t lcid;
};

void Set(const char* var, const char* value) {
    if (value == nullptr) {
        unsetenv(var);
    } else {
        setenv(var, value, 1);
    }
}

}  // namespace

TEST(Locale, TheUsersLocaleIdComesFromTheFirstSetVariable) {
    // Copied into strings because a later setenv may invalidate the pointer that getenv returned.
    std::optional<std::string> saved[3];
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(vars[i])) saved[i] = v;
    }
    // An empty variable counts as unset, so the last case falls through to LANG, and its "@euro"
    // modifier is ignored.
    const Environment cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 1031}, {nullptr, nullptr, "de_AT.UTF-8", 3079},
        {nullptr, nullptr, "en_GB", 2057},       {nullptr, nullptr, "ja_JP.UTF-8", 1041},
        {nullptr, nullptr, "fr_CA.UTF-8", 3084}, {nullptr, nullptr, "C", 1033},
        {nullptr, nullptr, "POSIX", 1033},       {nullptr, nullptr, nullptr, 1033},
        {nullptr, nullptr, "de", 1031},          {nullptr, nullptr, "xx_YY", 1033},
        {nullptr, "fr_FR.UTF-8", "de_DE", 1036}, {"ja_JP", "fr_FR", "de_DE", 1041},
        {"", "", "sv_SE.UTF-8@euro", 1053},
    };
    for (const auto& c : cases) {
        Set("LC_ALL", c.lcAll);
        Set("LC_MESSAGES", c.lcMessages);
        Set("LANG", c.lang);
        EXPECT_EQ(platform::GetUserDefaultLCID(), c.lcid)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    for (int i = 0; i < 3; ++i) Set(vars[i], saved[i] ? saved[i]->c_str() : nullptr);
}
