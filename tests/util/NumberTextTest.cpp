/*
 * Checks the numeric key filter and the decimal-format and unit helpers. The fixture routes each
 * beep to a counter instead of the speaker. On tear-down it removes the beep observer and the
 * decimal separator override, so a separator set by one row of the key table never outlives the
 * test.
 */
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "platform/system/Locale.h"
#include "platform/system/LocaleForTesting.h"
#include "platform/system/Sound.h"
#include "platform/system/SoundForTesting.h"
#include "util/NumberText.h"

using namespace modUtilities;

namespace {

class NumberText : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counting beeps lets each case compare the count before and after one filter call: a
        // refused key must add exactly one beep, an accepted key none.
        platform::SetBeepObserver([this] { ++m_nBeeps; });
    }
    void TearDown() override {
        platform::SetBeepObserver({});
        platform::SetDecimalSeparatorOverride(std::nullopt);
    }
    int m_nBeeps = 0;
};

}  // namespace

TEST_F(NumberText, FilterNumericKeyLetsThroughDigitsOneMinusAndOneSeparator) {
    // Each row gives the separator in force, the key, the text box's state, whether a minus and a
    // separator are allowed, and whether the key must pass.
    const struct {
        const char* separator;
        char key;
        TextBoxState box;
        bool negative;
        bool decimal;
        bool accepted;
    } cases[] = {
        {".", '7', {"12", 2, ""}, false, false, true},
        {".", '\b', {"12", 2, ""}, false, false, true},
        {".", 'a', {"12", 2, ""}, true, true, false},
        {".", '+', {"", 0, ""}, true, true, false},
        {".", 3, {"12", 0, "12"}, true, true, false},  // Ctrl+C is refused too
        // A minus: allowed, at position 0, and not a second one unless it replaces the first.
        {".", '-', {"12", 0, ""}, true, false, true},
        {".", '-', {"12", 0, ""}, false, false, false},
        {".", '-', {"12", 1, ""}, true, false, false},
        {".", '-', {"-12", 0, ""}, true, false, false},
        {".", '-', {"-12", 0, "-1"}, true, false, true},
        // The separator: allowed, and once.
        {".", '.', {"12", 2, ""}, false, true, true},
        {".", '.', {"12", 2, ""}, false, false, false},
        {".", '.', {"1.2", 3, ""}, false, true, false},
        {".", '.', {"1.2", 1, ".2"}, false, true, true},
        {".", ',', {"12", 2, ""}, true, true, false},
        {",", '.', {"12", 2, ""}, true, true, false},
        {",", ',', {"12", 2, ""}, true, true, true},
        {",", ',', {"1,2", 3, ""}, true, true, false},
    };
    for (const auto& c : cases) {
        platform::SetDecimalSeparatorOverride(c.separator);
        // The key travels as a 16-bit code made from the char read as unsigned, so a byte above
        // 127 stays positive instead of turning negative.
        int16_t key = static_cast<unsigned char>(c.key);
        const int beepsBefore = m_nBeeps;
        FilterNumericKey(key, c.box, c.negative, c.decimal);
        const std::string what =
            std::string("key ") + c.key + " in '" + c.box.Text + "' (" + c.separator + ")";
        // A refused key comes back cleared to 0; an accepted one comes back unchanged.
        EXPECT_EQ(key, c.accepted ? static_cast<unsigned char>(c.key) : 0) << what;
        EXPECT_EQ(m_nBeeps - beepsBefore, c.accepted ? 0 : 1) << what;
    }
}

TEST_F(NumberText, DecimalFormatAndUnits) {
    EXPECT_EQ(DecimalFormat(3), "0.000");
    EXPECT_EQ(DecimalFormat(0), "0.");
    // A negative count of decimals raises error 5 rather than giving a format, while 0 decimals
    // still gives the point alone.
    EXPECT_EQ(testing_support::ErrorOf([] { DecimalFormat(-1); }), 5);
    EXPECT_DOUBLE_EQ(MillimetresToInches(25.4), 1.0);
    EXPECT_DOUBLE_EQ(MillimetresToInches(-127.0), -5.0);
    EXPECT_DOUBLE_EQ(InchesToMillimetres(1.0), 25.4);
    // The round trip shows both conversions use the same factor of 25.4 mm per inch, so 3.3 mm
    // comes back as 3.3.
    EXPECT_DOUBLE_EQ(InchesToMillimetres(MillimetresToInches(3.3)), 3.3);
}
