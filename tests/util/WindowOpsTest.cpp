/*
 * Tests the window helpers: fitting and centring a form, enabling controls with matching back
 * colours, selecting a text box's text, finding a window by its caption and raising it. The
 * geometry tests first call FixedScreen, because every twip value in their tables assumes a screen
 * of 15360 x 11520 twips. FixedScreen fails with the setup needed when the screen differs. Each
 * test builds its own forms, so no window state passes between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ErrorOf.h"
#include "automation/AutomationError.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/Color.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/ToolkitForTesting.h"
#include "util/WindowOps.h"

using namespace modUtilities;
using testing_support::ErrorOf;

namespace {

// The tests run on a fixed screen of 1024 x 768 pixels at 15 twips per pixel.
constexpr double kScreenWidth = 15360;
// 768 pixels at 15 twips each, as the width above is 1024 x 15.
constexpr double kScreenHeight = 11520;

// The fixed screen, or a failure that says how to get it.
::testing::AssertionResult FixedScreen() {
    // All four values must match. On failure the message carries the measured sizes, so a wrong
    // test setup can be told apart from a faulty helper.
    if (platform::ScreenWidthTwips() != kScreenWidth ||
        platform::ScreenHeightTwips() != kScreenHeight || platform::TwipsPerPixelX() != 15 ||
        platform::TwipsPerPixelY() != 15) {
        return ::testing::AssertionFailure()
               << "the screen is " << platform::ScreenWidthTwips() << " x "
               << platform::ScreenHeightTwips() << " twips at " << platform::TwipsPerPixelX()
               << " twips per pixel; these tests need 1024 x 768 pixels at 15 twips per pixel: "
                  "run them with QT_QPA_PLATFORM=offscreen:configfile=tests/fixtures/"
                  "offscreen-1024x768.json and QT_ENABLE_HIGHDPI_SCALING=0";
    }
    return ::testing::AssertionSuccess();
}

// Holds the four 16-bit values that FitFormOnScreen takes by reference, so the test can read back
// what it wrote.
struct Rect {
    int16_t left, top, width, height;
};

}  // namespace

TEST(FitFormOnScreen, KeepsTheRectangleOnTheScreenAndMovesTheFormThere) {
    ASSERT_TRUE(FixedScreen());
    struct Row {
        Rect given;
        Rect fitted;
    };
    // Worked examples: in {10000, 100, 8000, 3000} the window reaches 18000 past 15360, so left
    // becomes 15360 - 8000 = 7360. For {32000, 32000, 765, 765}, left becomes 15360 - 765 = 14595
    // and top becomes 11520 - 765 = 10755.
    const Row rows[] = {
        // A negative place becomes 0; a size beyond the screen becomes the screen's.
        {{-100, 50, 20000, 3000}, {0, 50, 15360, 3000}},
        {{100, -20, 4500, 14000}, {100, 0, 4500, 11520}},
        // A window reaching past the right or bottom edge moves back onto the screen.
        {{10000, 100, 8000, 3000}, {7360, 100, 8000, 3000}},
        {{2000, 10000, 4500, 3000}, {2000, 8520, 4500, 3000}},
        {{32000, 32000, 765, 765}, {14595, 10755, 765, 765}},
        // Touching the edges is on the screen.
        {{0, 0, 15360, 11520}, {0, 0, 15360, 11520}},
        {{10860, 8520, 4500, 3000}, {10860, 8520, 4500, 3000}},
        {{1500, 1500, 4500, 3000}, {1500, 1500, 4500, 3000}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.given.left) + ", " + std::to_string(r.given.top) + ", " +
                     std::to_string(r.given.width) + " x " + std::to_string(r.given.height));
        // A fresh form for each row, so that one row's move cannot affect the next.
        platform::Form form("frmFit", 3000, 2000);
        Rect rect = r.given;
        FitFormOnScreen(form, rect.left, rect.top, rect.width, rect.height);
        EXPECT_EQ(rect.left, r.fitted.left);
        EXPECT_EQ(rect.top, r.fitted.top);
        EXPECT_EQ(rect.width, r.fitted.width);
        EXPECT_EQ(rect.height, r.fitted.height);
        // The form itself must take the fitted rectangle, not only the variables passed in.
        EXPECT_EQ(form.Left(), r.fitted.left);
        EXPECT_EQ(form.Top(), r.fitted.top);
        EXPECT_EQ(form.Width(), r.fitted.width);
        EXPECT_EQ(form.Height(), r.fitted.height);
    }
}

TEST(FitFormOnScreen, ARectangleReachingPastTheSixteenBitRangeIsAnOverflow) {
    ASSERT_TRUE(FixedScreen());
    struct Row {
        Rect given;
    };
    // In each row, left + width or top + height passes 32767: for example 30000 + 5000 = 35000, or
    // 32767 + 1 = 32768.
    const Row rows[] = {
        {{30000, 0, 5000, 3000}},
        {{0, 32000, 3000, 1000}},
        {{32767, 0, 1, 1}},
        {{-5, 32767, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.given.left) + ", " + std::to_string(r.given.top) + ", " +
                     std::to_string(r.given.width) + " x " + std::to_string(r.given.height));
        platform::Form form("frmFit", 3000, 2000);
        // A known place set beforehand lets the checks below prove that a failing fit moves
        // nothing.
        form.Move(1500, 1500);
        const double width = form.Width(), height = form.Height();
        Rect rect = r.given;
        EXPECT_EQ(
            ErrorOf([&] { FitFormOnScreen(form, rect.left, rect.top, rect.width, rect.height); }),
            automation::err::Overflow);
        // The form stays where it was.
        EXPECT_EQ(form.Left(), 1500);
        EXPECT_EQ(form.Top(), 1500);
        EXPECT_EQ(form.Width(), width);
        EXPECT_EQ(form.Height(), height);
    }
}

TEST(CenterForm, PutsTheFormInTheMiddleOfTheScreenKeepingItsSize) {
    ASSERT_TRUE(FixedScreen());
    platform::Form form("frmCenter", 4500, 3000);
    form.Move(0, 0, 6000, 4500);
    CenterForm(form);
    // (15360 - 6000) / 2 = 4680 and (11520 - 4500) / 2 = 3510.
    EXPECT_EQ(form.Left(), (kScreenWidth - 6000) / 2);
    EXPECT_EQ(form.Top(), (kScreenHeight - 4500) / 2);
    EXPECT_EQ(form.Width(), 6000);
    EXPECT_EQ(form.Height(), 4500);
}

TEST(EnableControl, SetsEnabledAndTheBackColourOfAnEnabledOrADisabledField) {
    platform::Form form("frmEnable", 4500, 3000);
    platform::Control* controls[] = {&form.AddTextBox("txtField"), &form.AddLabel("lblText"),
                                     &form.AddCommandButton("cmdGo"),
                                     &form.AddCheckBox("chkOption"), &form.AddPictureBox("picBox")};
    for (platform::Control* c : controls) {
        SCOPED_TRACE(c->Name());
        // A custom colour first, so the checks prove that EnableControl sets each system colour
        // itself rather than keeping an earlier one.
        c->SetBackColor(platform::RGBColor(1, 2, 3));
        EnableControl(c, false);
        EXPECT_FALSE(c->Enabled());
        EXPECT_EQ(c->BackColor(), platform::SystemColor::ButtonFace);
        EnableControl(c, true);
        EXPECT_TRUE(c->Enabled());
        EXPECT_EQ(c->BackColor(), platform::SystemColor::WindowBackground);
    }
    // A null control is accepted and ignored in both directions.
    EXPECT_NO_THROW(EnableControl(nullptr, false));
    EXPECT_NO_THROW(EnableControl(nullptr, true));
}

// A line and an image list have no enabled state: EnableControl leaves them as they are, the
// line in its own colour.
TEST(EnableControl, LeavesAControlWithoutAnEnabledStateAsItIs) {
    ASSERT_TRUE(FixedScreen());
    platform::Form form("frmEnableNone", 4500, 3000);
    const platform::Color lineColor = platform::RGBColor(10, 20, 30);
    platform::LineControl& line = form.AddLine("linSeparator");
    line.SetPoints(150, 150, 3000, 150);  // pixels 10 to 200 of row 10
    line.SetBorderColor(lineColor);
    platform::ImageList& images = form.AddImageList("imlIcons");
    images.SetBackColor(platform::RGBColor(1, 2, 3));
    form.Show();
    // Column 100 of row 10 lies on the line; the colour drawn there is the reference for the
    // checks after each EnableControl call.
    const uint32_t drawn = platform::GrabForm(form).At(100, 10);
    ASSERT_EQ(drawn, platform::RgbOf(lineColor));

    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        EnableControl(&line, enabled);
        EnableControl(&images, enabled);
        EXPECT_EQ(line.BorderColor(), lineColor);
        EXPECT_EQ(platform::GrabForm(form).At(100, 10), drawn);
        EXPECT_EQ(images.BackColor(), platform::RGBColor(1, 2, 3));
        // Both controls report enabled throughout, so EnableControl did not switch either of them.
        EXPECT_TRUE(line.Enabled());
        EXPECT_TRUE(images.Enabled());
    }
}

TEST(SelectText, SelectsTheWholeTextInCharactersOrPutsTheCaretAtTheStart) {
    struct Row {
        const char* text;
        bool selectAll;
        int32_t length;
    };
    const Row rows[] = {
        {"Hello", true, 5},
        {"Hello", false, 0},
        // The whole text, whatever its characters take: ü and ß two bytes each, 😀 four bytes
        // and two UTF-16 units.
        {"Grüße", true, 5},
        {"a\xF0\x9F\x98\x80"
         "b",
         true, 4},
        {"", true, 0},
    };
    platform::Form form("frmSelect", 4500, 3000);
    platform::TextBox& box = form.AddTextBox("txtField");
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + (r.selectAll ? " all" : " none"));
        box.SetText(r.text);
        // A selection of one character at position 1 is set first, so the checks see SelectText
        // replace it; texts of two bytes or fewer skip this step.
        if (box.Text().size() > 2) {
            box.SetSelStart(1);
            box.SetSelLength(1);
        }
        SelectText(box, r.selectAll);
        EXPECT_EQ(box.SelStart(), 0);
        EXPECT_EQ(box.SelLength(), r.length);
    }
}

TEST(FindWindowByCaption, GivesTheFormWithThatCaptionOrZero) {
    platform::Form form("frmFind", 4500, 3000);
    form.SetCaption("Window helpers: find me");
    form.Show();
    // -7 is a sentinel: the call must write its out parameter, including when no window matches.
    int32_t hwnd = -7;
    FindWindowByCaption("Window helpers: find me", hwnd);
    EXPECT_NE(form.hWnd(), 0);
    EXPECT_EQ(hwnd, form.hWnd());
    hwnd = -7;
    FindWindowByCaption("Window helpers: nobody has this caption", hwnd);
    EXPECT_EQ(hwnd, 0);
}

TEST(BringToFront, RaisesAFormAndRefusesNoWindow) {
    // A handle of 0 gives a 0 result, while a shown form's handle gives a non-zero one.
    EXPECT_EQ(BringToFront(0), 0);
    platform::Form form("frmFront", 4500, 3000);
    form.Show();
    EXPECT_NE(BringToFront(form.hWnd()), 0);
}
