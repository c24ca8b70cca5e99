#include <gtest/gtest.h>

#include <string>

#include "ErrorOf.h"
#include "strings/ReplaceAll.h"

using modUtilities::ReplaceAll;
using testing_support::ErrorOf;

TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlapOrRescanning) {
    const struct {
        std::string text, search, replacement, result;
    } cases[] = {
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},  // an empty search text changes nothing
        {"aXa", "a", "aa", "aaXaa"},
        {"Abc abc", "abc", "-", "Abc -"},
        {"", "a", "b", ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", "ete"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.result) << c.text;
    }
}

TEST(ReplaceAll, PositionsPast32767OverflowCountedInCharacters) {
    // A match that ends exactly at position 32,767 is the last one that fits.
    EXPECT_EQ(ReplaceAll(std::string(32764, 'x') + "ab", "ab", "c"), std::string(32764, 'x') + "c");
    EXPECT_EQ(ErrorOf([] { ReplaceAll(std::string(32765, 'x') + "ab", "ab", "c"); }), 6);
    EXPECT_EQ(ReplaceAll(std::string(40000, 'x'), "ab", "c"), std::string(40000, 'x'))
        << "no match, no position";
    // Positions count characters (UTF-16 units), not bytes.
    std::string accents;
    for (int i = 0; i < 20000; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(ReplaceAll(accents + "ab", "ab", "c"), accents + "c");
    std::string emoji;
    for (int i = 0; i < 16383; ++i) emoji += "\xF0\x9F\x98\x80";  // two units each
    EXPECT_EQ(ErrorOf([&] { ReplaceAll(emoji + "ab", "ab", "c"); }), 6);
}
