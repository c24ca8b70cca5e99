// The UTF-8 helpers of platform/system/Text: the validator and the UTF-8 <-> UTF-16 converters.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Text.h"

using namespace platform;

TEST(Utf8, WellFormedTextIsToldFromEverythingElseAtTheEdges) {
    struct Case {
        std::string bytes;
        size_t errorAt;  // npos when well-formed
    };
    constexpr size_t ok = std::string::npos;
    const Case cases[] = {
        {"", ok},
        {"plain ASCII", ok},
        {"\x7f", ok},               // U+007F, the last one-byte character
        {"\xc2\x80", ok},           // U+0080, the first two-byte one
        {"\xdf\xbf", ok},           // U+07FF
        {"\xe0\xa0\x80", ok},       // U+0800, the first three-byte one
        {"\xef\xbf\xbf", ok},       // U+FFFF
        {"\xf0\x90\x80\x80", ok},   // U+10000, the first four-byte one
        {"\xf4\x8f\xbf\xbf", ok},   // U+10FFFF, the last character
        {"\xed\x9f\xbf", ok},       // U+D7FF, just below the surrogates
        {"\xee\x80\x80", ok},       // U+E000, just above them
        {"\xef\xbb\xbf", ok},       // U+FEFF is text, not a mark, inside a value
        {"ab\xf4\x90\x80\x80", 2},  // U+110000
        {"\xed\xa0\x80", 0},        // U+D800, a surrogate
        {"\xed\xbf\xbf", 0},        // U+DFFF
        {"x\xc0\x80", 1},           // overlong NUL
        {"\xc1\xbf", 0},            // overlong U+007F
        {"\xe0\x9f\xbf", 0},        // overlong U+07FF
        {"\xf0\x8f\xbf\xbf", 0},    // overlong U+FFFF
        {"a\x80", 1},               // stray continuation byte
        {"\xbf", 0},                // stray continuation byte alone
        {"ok\xf0\x9f\x98", 2},      // a four-byte sequence cut short
        {"\xe2\x82", 0},            // a three-byte sequence cut short
        {"\xc3(", 0},               // a lead byte without its continuation
        {"\xf5\x80\x80\x80", 0},    // a lead byte that starts nothing
        {"\xff", 0},
        {"bad\xff", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ErrorOffset(c.bytes), c.errorAt) << testing::PrintToString(c.bytes);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.errorAt == ok) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, ConvertsToUtf16AndBackCharacterForCharacter) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"\xef\xbb\xbfHello", u"\xFEFFHello"},  // a leading U+FEFF stays
        {"He\xef\xbb\xbfllo", u"He\xFEFFllo"},
        {"\xef\xbf\xbeHello", u"\xFFFEHello"},  // not a swapped mark: nothing is swapped
        {"\xef\xbf\xbf", u"\xFFFF"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5\xe6\x9c\xac",
         u"Grüße 日本"},
        {"\xf0\x9f\x98\x80!", u"\U0001F600!"},
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << testing::PrintToString(c.utf8);
    }
}

TEST(Utf8, WhatIsNotTextBecomesTheReplacementCharacter) {
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                          u"b"),
              "a\xef\xbf\xbd"
              "b");                                       // lone high surrogate
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xef\xbf\xbd");    // lone low surrogate
    EXPECT_EQ(Utf16ToUtf8(u"x\xD83D"), "x\xef\xbf\xbd");  // cut at the end
    EXPECT_EQ(Utf8ToUtf16("a\xff"
                          "b"),
              u"a\xFFFD"
              u"b");
    EXPECT_EQ(Utf8ToUtf16("\xed\xa0\x80"), u"\xFFFD\xFFFD\xFFFD");
}

TEST(Utf16, UnitsInEitherByteOrderAndUnpairedSurrogates) {
    EXPECT_EQ(Utf16Units(std::string("A\0\x3D\xD8\x00\xDE", 6), true), u"A\U0001F600");
    EXPECT_EQ(Utf16Units(std::string("\0A\xD8\x3D\xDE\x00", 6), false), u"A\U0001F600");
    EXPECT_EQ(Utf16Bytes(u"A\xFEFF", true), std::string("A\0\xFF\xFE", 4));
    EXPECT_EQ(Utf16Bytes(u"A\xFEFF", false), std::string("\0A\xFE\xFF", 4));
    EXPECT_EQ(Utf16Units(std::string("A\0B", 3), true), u"A") << "an odd last byte is left out";

    const struct {
        std::u16string units;
        std::size_t offset;
    } cases[] = {
        {u"", std::u16string::npos},
        {u"ab\xFFFE\xFEFF", std::u16string::npos},
        {u"\xD83D\xDE00", std::u16string::npos},  // a pair
        {u"\xD83D", 0},                           // high, cut at the end
        {u"\xDE00\xD83D", 0},                     // low before high
        {u"ab\xD83D"
         u"c",
         2},
        {u"\xD83D\xD83D\xDE00", 0},  // a high one followed by a pair
        {u"\xD83D\xDE00\xDE00", 2},  // a pair followed by a low one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnpairedSurrogateOffset(c.units), c.offset) << testing::PrintToString(c.units);
    }
}
