/*
 * Tests the readers of bar-separated text. GetField picks a field counted from zero and returns
 * the fallback when that field is empty or absent. The typed readers are checked on top of it:
 * numbers are rounded using the separator that SeparatorScope sets, and booleans are read by the
 * word true. ToBoolean is checked on its own against Variants of each kind.
 */
#include <gtest/gtest.h>

#include "SeparatorScope.h"
#include "automation/Variant.h"
#include "platform/system/Locale.h"
#include "platform/system/LocaleForTesting.h"
#include "util/FieldText.h"

using automation::Variant;
using namespace modUtilities;

// An empty field counts as missing, so field 1 of "a||c" and field 0 of "|b" give the fallback. A
// negative field such as -1 of "a|b" reads like field 0.
TEST(FieldText, GetFieldCountsBarsFromZeroAndFallsBackToTheDefault) {
    const struct {
        const char* text;
        int16_t field;
        const char* value;
    } cases[] = {
        {"a|b|c", 0, "a"},  {"a|b|c", 2, "c"}, {"a||c", 1, "def"}, {"a||c", 5, "def"},
        {"a||c", 0, "a"},   {"", 0, "def"},    {"abc", 0, "abc"},  {"abc", 1, "def"},
        {"a|b|", 2, "def"}, {"|b", 0, "def"},  {"a|b", -1, "a"},   {"a|b", 3, "def"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(c.text, c.field, "def"), c.value) << c.text << " #" << c.field;
    }
}

TEST(FieldText, TypedFieldsReadNumbersRegionallyAndBooleansByTheWordTrue) {
    // The user's separator is whatever the machine's locale says; this test sets its own.
    testing_support::SeparatorScope point(".");
    // A field holding no number gives the fallback, so "x" in field 1 yields 7.
    EXPECT_EQ(GetFieldLong("12|x", 1, 7), 7);
    EXPECT_EQ(GetFieldLong("12|x", 0, 7), 12);
    EXPECT_EQ(GetFieldLong("12|x", 4, -7), -7);
    // Fractions round half to even: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(GetFieldLong("2.5|3.5", 0, 0), 2) << "half to even";
    EXPECT_EQ(GetFieldLong("2.5|3.5", 1, 0), 4);
    // 2147483648 is one past the largest 32-bit value, so the fallback 9 comes back instead of a
    // wrapped number. Likewise GetFieldInt rejects 40000 but still accepts -32768, the lowest
    // 16-bit value.
    EXPECT_EQ(GetFieldLong("2147483648", 0, 9), 9) << "out of range";
    EXPECT_EQ(GetFieldInt("40000|-32768", 0, 3), 3) << "out of range";
    EXPECT_EQ(GetFieldInt("40000|-32768", 1, 3), -32768);

    {
        testing_support::SeparatorScope comma(",");
        // With a comma as the separator, "7,5" rounds to 8.
        EXPECT_EQ(GetFieldLong("7,5", 0, 0), 8);
        EXPECT_EQ(GetFieldLong("7.5", 0, 1), 1) << "a point is no separator here";
    }

    // Only the word true, in any letter case, reads as true. The strings "1", "-1" and "yes" are
    // false even with a fallback of true, while empty text or a missing field gives the fallback.
    const struct {
        const char* text;
        int16_t field;
        bool fallback;
        bool value;
    } bools[] = {
        {"true|false", 0, false, true}, {"true|false", 1, true, false},
        {"true|false", 4, true, true},  {"TrUe", 0, false, true},
        {"1|-1", 0, true, false},       {"1|-1", 1, true, false},
        {"yes", 0, true, false},        {"", 0, true, true},
    };
    for (const auto& c : bools) {
        EXPECT_EQ(GetFieldBool(c.text, c.field, c.fallback), c.value) << c.text << " #" << c.field;
    }
}

// Strings are read as words or numbers and anything else is false: "abc" gives false, and "-1"
// gives true. Numbers of any width are true when they are nonzero, and null and empty Variants
// give false.
TEST(FieldText, ToBooleanConvertsWhatItCanAndGivesFalseForTheRest) {
    const struct {
        Variant value;
        bool result;
    } cases[] = {
        {Variant::Null(), false},  {Variant(), false},
        {Variant("abc"), false},   {Variant("True"), true},
        {Variant("false"), false}, {Variant("-1"), true},
        {Variant("0"), false},     {Variant(static_cast<int16_t>(2)), true},
        {Variant(0.0), false},     {Variant(0.25), true},
        {Variant(true), true},     {Variant(static_cast<int32_t>(0)), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ToBoolean(c.value), c.result);
}
