#include <gtest/gtest.h>
#include <windows.h>

#include "platform/forms/Screen.h"

// The screen of the Windows runs as the system reports it: 1024 x 768 pixels at 96 dots per
// inch, under Wine's null driver (scripts/wine-prefix.sh) and on Wine's virtual desktop of an X
// server (scripts/wine-display.sh) alike. The toolkit's 15 twips per pixel rest on it.
TEST(ScreenOfTheSystem, IsA1024By768ScreenAt96DotsPerInch) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dpiX, 96) << "HKCU\\Control Panel\\Desktop, LogPixels";
    EXPECT_EQ(dpiY, 96) << "HKCU\\Control Panel\\Desktop, LogPixels";
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(platform::TwipsPerPixelX(), 15);
    EXPECT_EQ(platform::TwipsPerPixelY(), 15);
    EXPECT_EQ(platform::ScreenWidthTwips(), 1024 * 15);
    EXPECT_EQ(platform::ScreenHeightTwips(), 768 * 15);
}
