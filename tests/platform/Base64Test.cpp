/*
 * Checks that standard Base64 with '=' padding round-trips short texts and binary bytes. Decoding
 * also takes unpadded text, and malformed text yields an empty optional instead of bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Base64.h"

namespace {

TEST(Base64Test, EncodesWithPaddingAndDecodesBack) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The binary case, with NUL and 0xff bytes, needs the explicit length 10, or the string would
    // stop at the NUL.
    const std::vector<Case> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string("\x89PNG\r\n\x1a\n\0\xff", 10), "iVBORw0KGgoA/w=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::EncodeBase64(c.bytes), c.text);
        const auto decoded = platform::DecodeBase64(c.text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.bytes);
    }
}

// Padding may be left out; bits after the last whole byte are dropped.
TEST(Base64Test, TextWithoutPaddingDecodes) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zg", "f"}, {"Zm8", "fo"}, {"Zh", "f"}, {"Z", ""}, {"Zm9vYg", "foob"}};
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        const auto decoded = platform::DecodeBase64(text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64Test, TextThatIsNotBase64IsRefused) {
    // The refused inputs are a character outside the alphabet, text after padding, a space, a
    // newline, wrong padding counts, padding alone, and the URL-safe '-' and '_'.
    for (const std::string text : {"Zm9v!", "Zg=a", "Z m9v", "Zm9v\n",
                                   "Zg=", "Z===", "====", "Zm9v====", "Zg==Zg==", "Zm-_"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::DecodeBase64(text).has_value());
    }
}

}  // namespace
