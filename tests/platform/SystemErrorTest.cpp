#include <gtest/gtest.h>

#include <string>

#include "platform/system/SystemError.h"
#include "platform/system/Text.h"

// Both systems number "file not found" 2: ENOENT, "No such file or directory", and
// ERROR_FILE_NOT_FOUND, "The system cannot find the file specified" ("File not found" in Wine).
constexpr int kFileNotFound = 2;
// A number that neither system gives a message.
constexpr int kUnknownError = 987654;

TEST(SystemError, AKnownNumberReadsAsOneEnglishPhrase) {
    const std::string text = platform::SystemErrorText(kFileNotFound);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(platform::ToUpper(text).find("FILE"), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "one line: " << text;
    EXPECT_NE(text.back(), '.') << "no full stop, so that callers can go on: " << text;
    EXPECT_NE(text.back(), ' ') << text;
}

TEST(SystemError, AnUnknownNumberNamesTheNumber) {
    EXPECT_EQ(platform::SystemErrorText(kUnknownError), "error 987654");
}
