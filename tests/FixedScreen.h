#pragma once

#include <gtest/gtest.h>

#include "platform/forms/Screen.h"

namespace testing_support {

// Tests that measure windows need the fixed offscreen screen that tests/TestMain.cpp sets up
// (1024 x 768 pixels at 96 dots per inch, 15 twips per pixel). Use as
// `ASSERT_TRUE(FixedScreen());` so that a test on another screen fails with a clear message.
inline ::testing::AssertionResult FixedScreen() {
    if (!platform::WindowsAvailable())
        return ::testing::AssertionFailure() << "windows cannot be shown in this test process";
    if (platform::TwipsPerPixelX() != 15 || platform::TwipsPerPixelY() != 15 ||
        platform::ScreenWidthTwips() != 15360 || platform::ScreenHeightTwips() != 11520) {
        return ::testing::AssertionFailure()
               << "the tests need a 1024 x 768 screen at 96 dpi (QT_QPA_PLATFORM=offscreen with "
                  "tests/fixtures/offscreen-1024x768.json, QT_ENABLE_HIGHDPI_SCALING=0); this one "
                  "is "
               << platform::ScreenWidthTwips() / platform::TwipsPerPixelX() << " x "
               << platform::ScreenHeightTwips() / platform::TwipsPerPixelY() << " pixels at "
               << 1440 / platform::TwipsPerPixelX() << " dpi";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
