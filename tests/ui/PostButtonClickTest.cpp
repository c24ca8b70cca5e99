#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "LoopUntil.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/ToolkitForTesting.h"
#include "platform/forms/WindowsApi.h"
#include "platform/system/Events.h"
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

// The largest control identifier that a command message carries (its low 16 bits).
constexpr int32_t kLargestCommandId = 0xFFFF;

// A form whose last control is a command button, the `position`th control of the form
// (timers fill the places before it: they have no window, and count as controls).
struct FormWithButtonAt {
    explicit FormWithButtonAt(int32_t position) : form("frmMany", 4000, 3000) {
        for (int32_t i = 1; i < position; ++i) form.AddTimer("tmrFill");
        button = &form.AddCommandButton("cmdLast");
    }
    platform::Form form;
    platform::CommandButton* button = nullptr;
};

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
    EXPECT_EQ(platform::PostMessageA(formHwnd, platform::kWmCommand, controlId, hwnd), 0);
    EXPECT_EQ(platform::PostMessageA(0, platform::kWmCommand, controlId, hwnd), 0);
    ASSERT_TRUE(DrainLoop());
    EXPECT_EQ(*clicks, 0);
}

// Control identifiers are those of the form, not of the process: a process that has made and
// unloaded many windows still delivers a posted click to the button of a new one.
TEST(PostButtonClick, TheClickArrivesAfterSeventyThousandControlsOfFormsThatAreGone) {
    constexpr int kForms = 1000;
    constexpr int kControlsPerForm = 70;
    for (int f = 0; f < kForms; ++f) {
        platform::Form gone("frmGone", 4000, 3000);
        for (int c = 0; c < kControlsPerForm; c += 7) {
            gone.AddCommandButton("cmd", static_cast<int16_t>(c));
            gone.AddLabel("lbl", static_cast<int16_t>(c));
            gone.AddLine("lin", static_cast<int16_t>(c));
            gone.AddPictureBox("pic", static_cast<int16_t>(c));
            gone.AddTextBox("txt", static_cast<int16_t>(c));
            gone.AddCheckBox("chk", static_cast<int16_t>(c));
            gone.AddTimer("tmr", static_cast<int16_t>(c));
        }
        ASSERT_EQ(gone.Controls().size(), static_cast<std::size_t>(kControlsPerForm));
        // The loop lets go of the windows of the forms that are gone.
        if (f % 100 == 0) {
            ASSERT_TRUE(DrainLoop());
        }
    }
    ASSERT_TRUE(DrainLoop());

    platform::Form form("frmNew", 4000, 3000);
    form.AddLabel("lblQuestion");
    platform::CommandButton& button = form.AddCommandButton("cmdAgentThread");
    button.SetVisible(false);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    EXPECT_GT(PostButtonClick(button), 0);
    ASSERT_TRUE(DrainLoop());
    EXPECT_EQ(clicks, 1);
}

// A click that cannot be delivered is reported as -1 and never runs: a control identifier past
// what a command message carries, a button or a form whose window is gone. The rows of sizes
// are around the largest identifier.
TEST(PostButtonClick, AClickThatCannotBeDeliveredGivesMinusOne) {
    struct Row {
        std::string name;
        int32_t position;
        std::function<void(FormWithButtonAt&)> before;
        bool delivered;
    };
    const auto nothing = [](FormWithButtonAt&) {};
    const Row rows[] = {
        {"the first control", 1, nothing, true},
        {"one short of the largest identifier", kLargestCommandId - 1, nothing, true},
        {"the largest identifier", kLargestCommandId, nothing, true},
        {"one past the largest identifier", kLargestCommandId + 1, nothing, false},
        {"far past the largest identifier", 70000, nothing, false},
        {"the button's window is gone", 1,
         [](FormWithButtonAt& f) { platform::DestroyWindowOf(*f.button); }, false},
        {"the form's window is gone", 1,
         [](FormWithButtonAt& f) { platform::DestroyWindowOf(f.form); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FormWithButtonAt f(row.position);
        ASSERT_EQ(f.form.Controls().size(), static_cast<std::size_t>(row.position));
        int clicks = 0;
        f.button->onClick = [&clicks] { ++clicks; };
        row.before(f);
        const int32_t result = PostButtonClick(*f.button);
        ASSERT_TRUE(DrainLoop());
        if (row.delivered) {
            EXPECT_GT(result, 0);
            EXPECT_EQ(clicks, 1);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(clicks, 0);
        }
    }
}
