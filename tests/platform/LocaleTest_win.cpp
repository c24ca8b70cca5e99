#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/system/Locale.h"
#include "platform/system/LocaleIds.h"

// The user's locale on Windows: the system's regional settings name it (under Wine, LC_ALL).

TEST(Locale, TheUsersLocaleIdIsAListedSpecificLocale) {
    const int32_t lcid = platform::GetUserDefaultLCID();
    const auto ids = platform::LocaleIds();
    EXPECT_TRUE(std::any_of(ids.begin(), ids.end(), [&](const platform::LocaleId& entry) {
        return entry.lcid == lcid;
    })) << lcid;
}

TEST(Locale, TheDecimalSeparatorIsOneCharacterOtherThanADigit) {
    const std::string separator = platform::DecimalSeparator();
    ASSERT_EQ(separator.size(), 1u) << separator;
    EXPECT_FALSE(separator[0] >= '0' && separator[0] <= '9') << separator;
}
