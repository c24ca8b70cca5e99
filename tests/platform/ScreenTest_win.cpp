// WindowsOnDisplay on Windows: a person can see the windows only from the interactive window
// station (WinSta0 of a logged-on session, or Wine's, whose displays all count as seen); the
// station of a service or of a task that runs without the user is not visible.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/forms/Screen.h"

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
