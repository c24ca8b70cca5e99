// The running process and its executable, alike on every system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "platform/system/Process.h"

// The stem is compared rather than the file name, so an extension on the executable's file does
// not matter, while ExecutableName is expected to give the bare name.
TEST(Process, TheExecutableIsThisTestProgramNamedByItsAbsolutePath) {
    const std::string path = platform::ExecutablePath();
    ASSERT_FALSE(path.empty());
    const std::filesystem::path file = testing_support::PathOf(path);
    EXPECT_TRUE(file.is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << path;
    EXPECT_FALSE(std::filesystem::is_symlink(file)) << path;
    EXPECT_EQ(testing_support::TextOf(file.stem()), "platform_tests");
    EXPECT_EQ(platform::ExecutableName(), "platform_tests");
    // Only a positive id is required here, so this check holds on every system.
    EXPECT_GT(platform::CurrentProcessId(), 0);
}
