#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "LoopUntil.h"
#include "platform/CommandButton.h"
#include "platform/Events.h"
#include "platform/Form.h"
#include "platform/WindowsApi.h"
#include "ui/PostButtonClick.h"

using modUtilities::PostButtonClick;
using testing_support::LoopUntil;

namespace {

// Runs the loop until work posted now has run: everything queued before it has run too.
bool DrainLoop() {
    bool drained = false;
    platform::PostToLoop([&drained] { drained = true; });
    return LoopUntil([&drained] { return drained; });
}

}  // namespace

TEST(PostButtonClick, TheClickRunsFromTheLoopOnceTheCallerHasReturned) {
    // As the agent window does it: a hidden button on a form that is not shown yet.
    platform::Form form("frmPost", 4000, 3000);
    platform::CommandButton& button = form.AddCommandButton("cmdAgentThread");
    button.SetVisible(false);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    EXPECT_NE(PostButtonClick(button), 0);
    EXPECT_EQ(clicks, 0) << "the click ran during the call";

    EXPECT_TRUE(LoopUntil([&clicks] { return clicks > 0; }));
    ASSERT_TRUE(DrainLoop());
    EXPECT_EQ(clicks, 1);
}

TEST(PostButtonClick, OnlyThePostedButtonOfTheFormIsClicked) {
    platform::Form form("frmPost", 4000, 3000);
    platform::CommandButton* buttons[] = {&form.AddCommandButton("cmdFirst"),
                                          &form.AddCommandButton("cmdSecond"),
                                          &form.AddCommandButton("cmdThird")};
    for (int posted = 0; posted < 3; ++posted) {
        SCOPED_TRACE(buttons[posted]->Name());
        int clicks[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) buttons[i]->onClick = [&clicks, i] { ++clicks[i]; };
        EXPECT_NE(PostButtonClick(*buttons[posted]), 0);
        ASSERT_TRUE(DrainLoop());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(clicks[i], i == posted ? 1 : 0) << i;
        for (auto* b : buttons) b->onClick = nullptr;
    }
}

TEST(PostButtonClick, AClickPostedToAFormThatIsGoneDoesNotRun) {
    auto form = std::make_unique<platform::Form>("frmPost", 4000, 3000);
    platform::CommandButton& button = form->AddCommandButton("cmdGone");
    auto clicks = std::make_shared<int>(0);
    button.onClick = [clicks] { ++*clicks; };
    EXPECT_NE(PostButtonClick(button), 0);
    form.reset();
    ASSERT_TRUE(DrainLoop());
    EXPECT_EQ(*clicks, 0);
}

TEST(PostButtonClick, TheWindowCallsOnTheHandlesOfAFormThatIsGonePostNothing) {
    // What PostButtonClick does for a button whose form has been unloaded: its handles name
    // no window any more, so there is no parent and nothing is posted.
    int32_t hwnd = 0;
    int32_t formHwnd = 0;
    int32_t controlId = 0;
    auto clicks = std::make_shared<int>(0);
    {
        platform::Form form("frmPost", 4000, 3000);
        platform::CommandButton& button = form.AddCommandButton("cmdGone");
        button.onClick = [clicks] { ++*clicks; };
        hwnd = button.hWnd();
        formHwnd = form.hWnd();
        controlId = platform::GetDlgCtrlID(hwnd);
        ASSERT_NE(hwnd, 0);
        ASSERT_EQ(platform::GetParent(hwnd), formHwnd);
    }
    EXPECT_EQ(platform::GetParent(hwnd), 0);
    EXPECT_EQ(platform::GetDlgCtrlID(hwnd), 0);
    EXPECT_EQ(platform::PostMessageA(formHwnd, platform::WM_COMMAND, controlId, hwnd), 0);
    EXPECT_EQ(platform::PostMessageA(0, platform::WM_COMMAND, controlId, hwnd), 0);
    ASSERT_TRUE(DrainLoop());
    EXPECT_EQ(*clicks, 0);
}
