// The screen on Windows: the system's 1024 x 768 pixels at 96 dots per inch that the toolkit's
// twips rest on, and WindowsOnDisplay: a person can see the windows only from the interactive
// window station (WinSta0 of a logged-on session, or Wine's, whose displays all count as seen);
// the station of a service or of a task that runs without the user is not visible.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/forms/Screen.h"

// The screen of the Windows runs as the system reports it, under Wine's null driver
// (scripts/wine-prefix.sh) and on Wine's virtual desktop of an X server (scripts/wine-display.sh)
// alike. The toolkit's 15 twips per pixel rest on it.
TEST(ScreenWin, IsA1024By768ScreenAt96DotsPerInch) {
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

TEST(ScreenWin, WindowsAreOnTheDisplayOnlyFromAVisibleWindowStation) {
    const HWINSTA interactive = GetProcessWindowStation();
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetUserObjectInformationW(interactive, UOI_FLAGS, &flags, sizeof flags, &needed));
    ASSERT_NE(flags.dwFlags & WSF_VISIBLE, 0u)
        << "the tests run in a visible window station (Wine's, or a logged-on user's)";
    EXPECT_TRUE(platform::WindowsOnDisplay());

    // A window station of its own is not visible, as a service's is not.
    const HWINSTA hidden = CreateWindowStationW(nullptr, 0, WINSTA_ALL_ACCESS, nullptr);
    ASSERT_NE(hidden, nullptr) << "error " << GetLastError();
    ASSERT_TRUE(SetProcessWindowStation(hidden));
    const bool onDisplay = platform::WindowsOnDisplay();
    ASSERT_TRUE(SetProcessWindowStation(interactive));
    CloseWindowStation(hidden);
    EXPECT_FALSE(onDisplay);
    EXPECT_TRUE(platform::WindowsOnDisplay());
}
