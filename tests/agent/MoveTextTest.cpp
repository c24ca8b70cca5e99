/*
 * Checks MoveValueText, which writes a value's text as a move text with a point, at most seven
 * decimals and no trailing zeros, and FixDecimalPoint. The inputs are made as CStr makes them from
 * a single value, in the regional separator, so each test fixes that separator with
 * SeparatorScope. The cases cover rounding at the seventh decimal, a comma separator, a
 * comma-writing C library locale, long exponents and text that is no number.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "CLocaleScope.h"
#include "ErrorOf.h"
#include "SeparatorScope.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "platform/system/Locale.h"
#include "platform/system/LocaleForTesting.h"
#include "util/MoveText.h"

using modUtilities::FixDecimalPoint;
using modUtilities::MoveValueText;

namespace {
using testing_support::SeparatorScope;

// The text that a single-precision value reaches MoveValueText with.
std::string SingleText(float f) {
    // CStr writes the regional separator: under "," 2.5f gives "2,5", as the comma test checks.
    return automation::CStr(automation::Variant(f));
}
}  // namespace

// The cases pin the seventh decimal: 0.00000004f becomes "0", 0.00000005f becomes "0.0000001", and
// a negative that rounds to zero loses its sign.
TEST(MoveValueText, FormatsSevenDecimalsAndCutsTrailingZeros) {
    SeparatorScope point(".");
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {12.5f, "12.5"},       {-0.25f, "-0.25"},
        {3.0f, "3"},           {10.0f, "10"},
        {0.0f, "0"},           {0.0000001f, "0.0000001"},
        {0.00000004f, "0"},    {1234.5678f, "1234.568"},
        {-100.0f, "-100"},     {0.00000005f, "0.0000001"},
        {-0.00000004f, "0"},   {99999.99f, "99999.99"},
        {1.0e8f, "100000000"}, {0.1f, "0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoveValueText(SingleText(c.value), "0.0000000"), c.text)
            << "value text " << SingleText(c.value);
    }
}

TEST(MoveValueText, UsesThePointWhateverTheRegionalSeparator) {
    SeparatorScope comma(",");
    EXPECT_EQ(SingleText(2.5f), "2,5");
    EXPECT_EQ(MoveValueText(SingleText(2.5f), "0.0000000"), "2.5");
    // A negative that keeps a nonzero seventh decimal keeps its sign.
    EXPECT_EQ(MoveValueText(SingleText(-1.0e-7f), "0.0000000"), "-0.0000001");
    EXPECT_EQ(FixDecimalPoint("1,5,0"), "1.5,0") << "only the first separator changes";
}

// Qt sets the C library's locale from the environment; under a comma-decimal one the move
// texts are the same as anywhere else.
TEST(MoveValueText, DoesNotFollowTheCLibrarysLocale) {
    testing_support::CLocaleScope locale;
    ASSERT_TRUE(locale.Set("de_DE.UTF-8"));
    // A precondition: without it the cases below would pass under any locale and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the C library now writes a comma";
    const struct {
        const char* separator;
        float value;
        const char* text;
    } cases[] = {
        {".", 2.5f, "2.5"},          {".", -1.25f, "-1.25"},     {".", 1234.5678f, "1234.568"},
        {".", 1.0e-7f, "0.0000001"}, {",", 2.5f, "2.5"},         {",", -1.25f, "-1.25"},
        {",", 0.5f, "0.5"},          {",", 1.0e8f, "100000000"}, {",", -1.0e-7f, "-0.0000001"},
    };
    for (const auto& c : cases) {
        // Scoped to one case, so the next case sets its own separator.
        SeparatorScope separator(c.separator);
        EXPECT_EQ(MoveValueText(SingleText(c.value), "0.0000000"), c.text)
            << "value text " << SingleText(c.value) << ", separator " << c.separator;
    }
    SeparatorScope comma(",");
    EXPECT_EQ(FixDecimalPoint("7,5"), "7.5");
}

TEST(MoveValueText, ReadsExponentsOfAnyLength) {
    SeparatorScope point(".");
    EXPECT_EQ(MoveValueText("1.5E+2", "0.0000000"), "150");
    // -2.5E-07 is -0.00000025, which the test expects as -0.0000003 at seven decimals.
    EXPECT_EQ(MoveValueText("-2.5E-07", "0.0000000"), "-0.0000003");
    // An eleven-digit exponent gives "0", not an error.
    EXPECT_EQ(MoveValueText("1E-99999999999", "0.0000000"), "0");
}

TEST(MoveValueText, RejectsTextThatIsNoNumber) {
    SeparatorScope point(".");
    // Non-number text raises error 13, which ErrorOf returns.
    EXPECT_EQ(testing_support::ErrorOf([] { MoveValueText("abc", "0.0000000"); }), 13);
}
