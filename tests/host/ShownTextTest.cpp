/*
 * Checks that ShownText writes NUL, tab, newline, CR, other bytes below space and 0x7f as
 * backslash escapes, while printable ASCII and bytes above 0x7f, such as UTF-8 letters, stay as
 * they are.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/ShownText.h"

using namespace std::string_view_literals;

TEST(ShownText, EscapesControlCharactersAndKeepsTheRest) {
    const struct {
        // string_view keeps the embedded NULs that a plain string literal would cut off.
        std::string_view text;
        std::string shown;
    } rows[] = {
        {"answer"sv, "answer"},
        {""sv, ""},
        {"answer\0"sv, "answer\\0"},
        {"\0\0"sv, "\\0\\0"},
        {"a\tb\nc\rd"sv, "a\\tb\\nc\\rd"},
        {"\x01\x1f\x7f"sv, "\\x01\\x1f\\x7f"},
        {"\x1b[31m"sv, "\\x1b[31m"},
        // The printable edges, and UTF-8 text, stay as they are.
        {" ~"sv, " ~"},
        {"Stra\xC3\x9F"
         "e"sv,
         "Stra\xC3\x9F"
         "e"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(host::ShownText(row.text), row.shown);
    }
}
