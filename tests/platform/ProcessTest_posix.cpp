// The running executable as Linux tells it (/proc/self/exe); ProcessTest.cpp holds what every
// system does alike.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <string>

#include "platform/system/Process.h"

TEST(Process, TheExecutablePathIsTheAbsolutePathOfTheRunningFileWithoutLinks) {
    const std::string path = platform::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    const QFileInfo file(QString::fromStdString(path));
    EXPECT_EQ(file.fileName(), "platform_tests");
    EXPECT_FALSE(file.isSymLink());
    EXPECT_EQ(file.canonicalFilePath(), QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_EQ(platform::ExecutableName(), "platform_tests");
}
