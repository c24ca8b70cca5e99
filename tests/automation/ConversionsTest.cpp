/*
 * Tests the automation conversion functions: half-to-even rounding, range and type errors,
 * non-finite values, text with exponents and hex, and the decimal separator. SeparatorScope sets
 * the regional separator for its own scope, and CLocaleScope changes the C library's locale, so
 * each test can set one without the other. ErrorOf runs a call and returns the number of the error
 * it raised, or 0 if none. The out-of-range cases expect 6 and the non-number cases expect 13, as
 * the second test's name pairs them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "CLocaleScope.h"
#include "ErrorOf.h"
#include "SeparatorScope.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/VariantArray.h"
#include "platform/system/Locale.h"
#include "platform/system/LocaleForTesting.h"

using namespace automation;
using testing_support::CLocaleScope;
using testing_support::ErrorOf;
using testing_support::SeparatorScope;

namespace {}  // namespace

// Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and -1.5 gives -2. Text is
// parsed first and then rounded, so "7.5" gives 8. Surrounding spaces are accepted, True converts
// to -1 and Empty converts to 0.
TEST(Conversions, IntegerConversionsRoundHalfToEven) {
    SeparatorScope point(".");
    const struct {
        Variant in;
        int32_t out;
    } cases[] = {
        {0.5, 0},  {1.5, 2},   {2.5, 2},     {-0.5, 0},  {-1.5, -2},     {2.4999, 2},
        {2.5f, 2}, {"7.5", 8}, {" 41 ", 41}, {true, -1}, {Variant(), 0}, {int16_t{-3}, -3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.in), c.out) << CStr(c.in);
        EXPECT_EQ(CLng(c.in), c.out) << CStr(c.in);
    }
}

TEST(Conversions, OutOfRangeRaisesOverflowAndNonNumbersTypeMismatch) {
    SeparatorScope point(".");
    // CInt rounds first and then checks the range -32768..32767. 32767.4 rounds to 32767 and fits,
    // -32768.5 rounds to the even -32768 and fits, but 32767.5 rounds to 32768 and overflows.
    EXPECT_EQ(CInt(32767.4), 32767);
    EXPECT_EQ(CInt(-32768.5), -32768);
    EXPECT_EQ(ErrorOf([] { CInt(32767.5); }), 6);
    EXPECT_EQ(ErrorOf([] { CInt(Variant("40000")); }), 6);
    // 2147483647.5 rounds to the even 2147483648, one past the Long maximum, so it overflows.
    // -2147483648.0 is exact and fits.
    EXPECT_EQ(ErrorOf([] { CLng(2147483647.5); }), 6);
    EXPECT_EQ(CLng(-2147483648.0), INT32_MIN);
    EXPECT_EQ(ErrorOf([] { CSng(1e300); }), 6);
    EXPECT_EQ(ErrorOf([] { CInt(Variant("abc")); }), 13);
    EXPECT_EQ(ErrorOf([] { CDbl(Variant("")); }), 13);
    EXPECT_EQ(ErrorOf([] { CDbl(Variant("1.2.3")); }), 13);
    EXPECT_EQ(ErrorOf([] { CDbl(Variant::Null()); }), 94);
    EXPECT_EQ(ErrorOf([] { CStr(Variant(VariantArray(Bounds{0, 0}))); }), 13);
    EXPECT_EQ(ErrorOf([] { CBool(Variant("maybe")); }), 13);
}

TEST(Conversions, NonFiniteValuesOverflowInNarrowingConversions) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const Variant cases[] = {
        inf, -inf, nan, static_cast<float>(inf), static_cast<float>(-inf), static_cast<float>(nan)};
    // CDbl passes infinities and NaN through unchanged, while every narrowing conversion raises 6
    // instead of producing a value.
    for (const auto& v : cases) {
        const double d = CDbl(v);
        EXPECT_TRUE(std::isinf(d) || std::isnan(d)) << "CDbl keeps the value: " << d;
        EXPECT_EQ(ErrorOf([&] { CSng(v); }), 6) << d;
        EXPECT_EQ(ErrorOf([&] { CInt(v); }), 6) << d;
        EXPECT_EQ(ErrorOf([&] { CLng(v); }), 6) << d;
    }
}

TEST(Conversions, TextBeyondTheRangeOverflowsAndTextNearZeroIsZero) {
    SeparatorScope point(".");
    const struct {
        const char* text;
        int32_t error;
        double value;
    } cases[] = {
        {"1E+400", 6, 0},
        {"-1E400", 6, 0},
        {"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
         6, 0},
        {"1E-400", 0, 0.0},
        {"-0.00001E-400", 0, -0.0},
        {"1E99999999999999999999", 6, 0},
        {"1E-99999999999999999999", 0, 0.0},
        {"&H1FFFFFFFF", 6, 0},
        {"&HFFFFFFFFFFFFFFFFFFFFFFFF", 6, 0},
        {"&HFFFF", 0, -1},
        {"&H10000", 0, 65536},
        {"&H-1", 13, 0},
        {"&H 1", 13, 0},
        {"+2.5", 0, 2.5},
        {"+-2.5", 13, 0},
        {"1E", 13, 0},
        {"-", 13, 0},
    };
    for (const auto& c : cases) {
        // The error is checked first, and the value only when no error is expected, so a call that
        // raises is never asked for a result.
        EXPECT_EQ(ErrorOf([&] { TextToNumber(c.text); }), c.error) << c.text;
        if (c.error == 0) {
            EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
        }
    }
}

// Qt sets the C library's locale from the environment. A comma-decimal one must change
// nothing: the conversions put in and take out the regional separator themselves.
TEST(Conversions, TextsDoNotFollowTheCLibrarysLocale) {
    // Set tries the names in order and fails only if the system has none of them. The ASSERT then
    // skips the test rather than checking against the wrong locale.
    CLocaleScope locale;
    ASSERT_TRUE(locale.Set({"de_DE.UTF-8", "de-DE", "German_Germany.1252"}));
    // This proves the comma locale is in force, so the cases below show that the conversions
    // ignore it.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the C library now writes a comma";
    const struct {
        const char* separator;
        Variant value;
        const char* text;
    } toText[] = {
        {".", 12.5f, "12.5"},       {".", 1234.5678f, "1234.568"},
        {".", 0.0000001f, "1E-07"}, {".", 1e15, "1E+15"},
        {".", -1.1, "-1.1"},        {".", int32_t{-7}, "-7"},
        {",", 2.5, "2,5"},          {",", -0.25f, "-0,25"},
        {",", 1.5e-7, "1,5E-07"},   {",", int16_t{1234}, "1234"},
        {",", -1.1, "-1,1"},
    };
    for (const auto& c : toText) {
        SeparatorScope separator(c.separator);
        EXPECT_EQ(CStr(c.value), c.text) << "separator " << c.separator;
    }
    const struct {
        const char* separator;
        const char* text;
        int32_t error;
        double value;
    } toNumber[] = {
        {".", "2.5E-3", 0, 0.0025}, {".", " -1.25 ", 0, -1.25}, {".", "7,5", 13, 0},
        {",", "7,5", 0, 7.5},       {",", "-1,25E+2", 0, -125}, {",", "7.5", 13, 0},
        {",", "+0,5", 0, 0.5},      {",", "1E+400", 6, 0},
    };
    // Only the current regional separator is accepted: with "." set, "7,5" is a type mismatch, and
    // with "," set, "7.5" is.
    for (const auto& c : toNumber) {
        SeparatorScope separator(c.separator);
        EXPECT_EQ(ErrorOf([&] { TextToNumber(c.text); }), c.error) << c.text;
        if (c.error == 0) {
            EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << c.text;
        }
    }
    // The C locale still uses a comma here, yet with "." as the separator the text "7.5" parses
    // and rounds to 8.
    SeparatorScope point(".");
    EXPECT_EQ(CInt(Variant("7.5")), 8);
}

TEST(Conversions, NumbersAndTextFollowTheRegionalSeparator) {
    {
        SeparatorScope point(".");
        EXPECT_EQ(CStr(Variant(12.5f)), "12.5");
        EXPECT_EQ(CStr(Variant(-0.25f)), "-0.25");
        EXPECT_EQ(CStr(Variant(1234.5678f)), "1234.568");
        EXPECT_EQ(CStr(Variant(0.0000001f)), "1E-07");
        EXPECT_EQ(CStr(Variant(1e15)), "1E+15");
        EXPECT_EQ(CStr(Variant(0.1)), "0.1");
        EXPECT_EQ(CStr(Variant(-1.1)), "-1.1");
        EXPECT_EQ(CStr(Variant(true)), "True");
        EXPECT_EQ(CStr(Variant(int32_t{-7})), "-7");
        EXPECT_DOUBLE_EQ(CDbl(Variant("2.5E-3")), 0.0025);
        EXPECT_DOUBLE_EQ(CDbl(Variant("&HFF")), 255);
    }
    SeparatorScope comma(",");
    EXPECT_EQ(CStr(Variant(2.5)), "2,5");
    EXPECT_DOUBLE_EQ(CDbl(Variant("7,5")), 7.5);
    EXPECT_EQ(ErrorOf([] { CDbl(Variant("7.5")); }), 13);
}

TEST(Conversions, BooleansFromNumbersAndText) {
    // Any nonzero number is True, and text is accepted as "true"/"false" in any case or as a
    // number, so "2" is True. Empty is False, and BoolToAutomation maps True to -1.
    EXPECT_TRUE(CBool(Variant(int16_t{-1})));
    EXPECT_TRUE(CBool(Variant(0.1)));
    EXPECT_FALSE(CBool(Variant(int32_t{0})));
    EXPECT_TRUE(CBool(Variant("true")));
    EXPECT_FALSE(CBool(Variant("FALSE")));
    EXPECT_TRUE(CBool(Variant("2")));
    EXPECT_FALSE(CBool(Variant()));
    EXPECT_EQ(BoolToAutomation(true), -1);
    EXPECT_EQ(BoolToAutomation(false), 0);
}
