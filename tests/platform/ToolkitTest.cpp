/*
 * Tests the forms toolkit against a fixed screen: sizes in twips and their pixels, control order
 * and window handles, keys, close box, modal showing, mouse, painting, text measuring, PNG
 * pictures, disabled forms and control identifiers. Each test builds a Form, adds controls through
 * its Add methods, often shows it, then drives it with the helpers PressKey, PressCloseBox,
 * MouseClick, MousePress and the posted Windows-style messages. Results are read back as recorded
 * handler calls, pixels grabbed with GrabControl or GrabForm, or handle queries. Work that must
 * run after a call returns goes through PostToLoop and is awaited with LoopUntil or DoEvents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FixedScreen.h"
#include "LoopUntil.h"
#include "PngTestSupport.h"
#include "TempFolder.h"
#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormImage.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Input.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/PngEncoder.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/ToolkitForTesting.h"
#include "platform/forms/WindowInfo.h"
#include "platform/forms/WindowsApi.h"
#include "platform/system/Events.h"

using namespace platform;
using testing_support::FixedScreen;
using testing_support::LoopUntil;

namespace {

// Fixture whose only job is to put the screen into the fixed state that the pixel numbers below
// assume; the sizes show 15 twips to a pixel.
class ToolkitTest : public ::testing::Test {
  protected:
    // ASSERT in SetUp stops the test body when the screen cannot be fixed, so no test compares
    // pixels against an unknown grid.
    void SetUp() override { ASSERT_TRUE(FixedScreen()); }
};

}  // namespace

TEST_F(ToolkitTest, SizesAreTwipsOnTheScreensGrid) {
    Form form("frmTest", 6000, 3000);
    EXPECT_EQ(form.ScaleWidth(), 6000);
    EXPECT_EQ(form.ScaleHeight(), 3000);
    // The fixed dialog frame: 3-pixel borders and a 19-pixel caption.
    EXPECT_EQ(form.Width(), 6000 + 6 * 15);
    // The frame adds 6 pixels across (two 3-pixel borders) and 25 down (two borders plus the
    // 19-pixel caption), each times 15 twips: 90 and 375.
    EXPECT_EQ(form.Height(), 3000 + 25 * 15);
    form.Move(150, 300, 4590, 2000);
    // The outer size 4590 x 2000 less the frame's 90 x 375 twips leaves 4500 x 1625 inside.
    EXPECT_EQ(form.ScaleWidth(), 4500);
    EXPECT_EQ(form.ScaleHeight(), 1625);
    const PixelPlace client = ClientOnScreen(form);
    EXPECT_EQ(client.width, 300);
    // 4500 / 15 gives 300 exactly; 1625 / 15 is 108.33, which the toolkit takes down to 108.
    EXPECT_EQ(client.height, 108);  // 1625 twips round to 108 pixels
    const PixelPlace frame = FrameOnScreen(form);
    EXPECT_EQ(frame.left, 10);
    // The frame's left and top are the twips of Move over 15: 150 / 15 = 10 and 300 / 15 = 20.
    EXPECT_EQ(frame.top, 20);

    Label& label = form.AddLabel("lbl");
    label.Move(120, 240, 1500, 300);
    const PixelPlace labelPlace = PlaceInForm(label);
    // Twips 120, 240, 1500, 300 over 15 give pixels 8, 16, 100, 20 in the form's client area.
    EXPECT_EQ((std::vector<int32_t>{labelPlace.left, labelPlace.top, labelPlace.width,
                                    labelPlace.height}),
              (std::vector<int32_t>{8, 16, 100, 20}));
    EXPECT_EQ(label.Left(), 120);
    // A windowless control reports handle 0, so PlaceInForm is the way to find it; the button
    // below is checked through its real window with WindowPlaceInForm.
    EXPECT_EQ(label.hWnd(), 0);  // a label has no window of its own
    // A control with a window of its own has it where its twips say.
    CommandButton& button = form.AddCommandButton("cmd");
    button.Move(120, 240, 1500, 300);
    const PixelPlace buttonPlace = WindowPlaceInForm(button);
    EXPECT_EQ((std::vector<int32_t>{buttonPlace.left, buttonPlace.top, buttonPlace.width,
                                    buttonPlace.height}),
              (std::vector<int32_t>{8, 16, 100, 20}));
}

TEST_F(ToolkitTest, ControlsKeepTheFormsOrderAndWindowedOnesHaveHandles) {
    Form form("frmTest", 3000, 2000);
    form.AddLabel("a");
    CommandButton& button = form.AddCommandButton("b");
    form.AddLine("c");
    PictureBox& box = form.AddPictureBox("d", 0);
    form.AddTimer("e");
    form.AddImageList("f");
    std::vector<std::string> names;
    // Controls() lists every kind of control, windowed or not, in the order of the Add calls.
    for (Control* c : form.Controls()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_NE(button.hWnd(), 0);
    EXPECT_NE(box.hWnd(), 0);
    EXPECT_NE(button.hWnd(), box.hWnd());
    EXPECT_EQ(GetParent(button.hWnd()), form.hWnd());
    EXPECT_EQ(GetDlgCtrlID(button.hWnd()), button.ControlId());
    // The picture box was added with index 0, as an element of a control array, so it is found by
    // name and index; by name alone it is not.
    EXPECT_EQ(form.FindControl("d", 0), &box);
    EXPECT_EQ(form.FindControl("d"), nullptr);
    // The control named "e" was added by AddTimer and reports no font.
    EXPECT_FALSE(form.FindControl("e")->HasFont());
}

TEST_F(ToolkitTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    Form form("frmKeys", 4000, 2000);
    std::vector<std::string> clicks;
    CommandButton& ok = form.AddCommandButton("ok");
    CommandButton& cancel = form.AddCommandButton("cancel");
    ok.Move(100, 100, 1200, 360);
    cancel.Move(1500, 100, 1200, 360);
    ok.onClick = [&] { clicks.push_back("ok"); };
    cancel.onClick = [&] { clicks.push_back("cancel"); };
    ok.SetDefault(true);
    form.Show();
    // Esc with no cancel button set must click nothing, not even the default button.
    PressKey(form, Key::Escape);  // no cancel button yet: nothing
    EXPECT_TRUE(clicks.empty());
    cancel.SetCancel(true);
    PressKey(form, Key::Enter);
    PressKey(form, Key::Escape);
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel"}));
    cancel.SetDefault(true);
    // Making cancel the default takes the default away from ok: a form has one default button at a
    // time.
    EXPECT_FALSE(ok.Default());
    cancel.SetFocus();
    // With focus on cancel and cancel the default, Enter clicks cancel.
    PressKey(form, Key::Enter);
    EXPECT_EQ(clicks.back(), "cancel");
}

TEST_F(ToolkitTest, TheCloseBoxAsksTheFormAndCanBeRefused) {
    auto form = std::make_unique<Form>("frmClose", 3000, 2000);
    std::vector<UnloadReason> asked;
    bool refuse = true;
    bool closed = false;
    form->onQueryUnload = [&](UnloadReason r) {
        asked.push_back(r);
        // True from onQueryUnload refuses the unload, so the first press leaves the form visible.
        return refuse;
    };
    form->onClosed = [&] { closed = true; };
    form->Show();
    PressCloseBox(*form);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], UnloadReason::CloseBox);
    EXPECT_TRUE(form->Visible());
    refuse = false;
    PressCloseBox(*form);
    EXPECT_FALSE(form->Visible());
    // onClosed is not awaited synchronously: it arrives through the loop after the form has
    // hidden.
    ASSERT_TRUE(LoopUntil([&] { return closed; }));

    // A form without a control box cannot be closed by the operator.
    Form box("frmBox", 3000, 2000, false);
    bool boxAsked = false;
    box.onQueryUnload = [&](UnloadReason) { return boxAsked = true; };
    box.Show();
    PressCloseBox(box);
    EXPECT_TRUE(box.Visible());
    EXPECT_FALSE(boxAsked);
}

TEST_F(ToolkitTest, AModalShowEndsWhenAHandlerDestroysTheForm) {
    auto form = std::make_unique<Form>("frmModal", 3000, 2000, false);
    CommandButton& button = form->AddCommandButton("cmd");
    button.Move(100, 100, 1200, 360);
    // Resetting the unique_ptr destroys the form while its own click handler runs; ShowModal must
    // notice and return instead of waiting on a form that no longer exists.
    button.onClick = [&] { form.reset(); };  // unloads the form from its own click
    bool activated = false;
    form->onActivate = [&] {
        activated = true;
        // The click is posted rather than made here, so that it runs from ShowModal's loop after
        // activation has finished; FindControl is used at that time because the button reference
        // must not outlive the form.
        PostToLoop([&] { MouseClick(*static_cast<CommandButton*>(form->FindControl("cmd"))); });
    };
    form->ShowModal();
    EXPECT_TRUE(activated);
    // Reaching this line at all shows ShowModal returned; the null pointer shows it was the click
    // that ended it.
    EXPECT_EQ(form, nullptr);
}

TEST_F(ToolkitTest, PictureBoxMouseEventsAndClickOnlyWhenReleasedInside) {
    Form form("frmMouse", 4000, 3000);
    PictureBox& box = form.AddPictureBox("pic");
    // 1500 twips over 15 make a box of 100 x 100 pixels; the events report positions in twips, as
    // the recorded 300,450 shows.
    box.Move(150, 150, 1500, 1500);  // 100 x 100 pixels
    std::vector<std::string> events;
    auto record = [&](const char* name) {
        return [&events, name](int16_t button, int16_t, double x, double y) {
            events.push_back(std::string(name) + " " + std::to_string(button) + " " +
                             std::to_string(static_cast<int>(x)) + "," +
                             std::to_string(static_cast<int>(y)));
        };
    };
    box.onMouseDown = record("down");
    box.onMouseMove = record("move");
    box.onMouseUp = record("up");
    box.onClick = [&] { events.push_back("click"); };
    form.Show();

    MousePress(box, 300, 450);
    MouseRelease(box, 300, 450);
    // Press and release at the same point inside give down, up, then click, in that order; 1 is
    // the button number the handlers received.
    EXPECT_EQ(events, (std::vector<std::string>{"down 1 300,450", "up 1 300,450", "click"}));

    events.clear();
    MousePress(box, 300, 300);
    box.SetCapture();
    // -150 twips is left of the box; with the capture set, move and up are still reported there,
    // but no click follows because the release is outside.
    MouseMoveTo(box, -150, 300);  // outside, still reported while captured
    MouseRelease(box, -150, 300);
    // The capture is released before the assertions so that later tests start without a captured
    // window.
    PictureBox::ReleaseCapture();
    EXPECT_EQ(events,
              (std::vector<std::string>{"down 1 300,300", "move 1 -150,300", "up 1 -150,300"}));

    events.clear();
    box.SetEnabled(false);
    // A disabled picture box hears neither mouse events nor the click.
    MouseClick(box);
    EXPECT_TRUE(events.empty());
}

TEST_F(ToolkitTest, PaintDrawsLinesWithoutTheirLastPointAndImagesWithTheMaskTransparent) {
    Form form("frmPaint", 4000, 3000);
    ImageList& images = form.AddImageList("iml");
    // The image list is sized 32 x 32 before Add, matching the built-in picture checked below.
    images.SetImageSize(32, 32);
    images.Add("Check", BuiltInImage::Check);
    PictureBox& box = form.AddPictureBox("pic");
    box.Move(0, 0, 1500, 1500);
    box.SetBackColor(RGBColor(255, 255, 255));
    box.onPaint = [&] {
        // 150 twips is 10 pixels; the end point is not drawn, so the red line covers x 0..9 and x
        // 10 stays white.
        box.DrawLine(0, 0, 150, 0, RGBColor(255, 0, 0));         // pixels 0..9 of row 0
        // From twips 150 to 300 is pixels 10 to 20, again without the last one: y 10..19 blue, y
        // 20 white.
        box.DrawLine(0, 150, 0, 300, RGBColor(0, 0, 255));       // pixels 10..19 of column 0
        // 600 twips is pixel 40, where the loop below expects the image's top-left corner.
        EXPECT_TRUE(images.Draw("Check", box.hDC(), 600, 600));  // at pixel 40, 40
        // Drawing a key the list does not hold returns false and draws nothing.
        EXPECT_FALSE(images.Draw("Missing", box.hDC(), 0, 0));
    };
    form.Show();
    const PixelImage grab = GrabControl(box);
    EXPECT_EQ(grab.At(9, 0), Rgb(255, 0, 0));
    EXPECT_EQ(grab.At(10, 0), Rgb(255, 255, 255));
    EXPECT_EQ(grab.At(0, 19), Rgb(0, 0, 255));
    EXPECT_EQ(grab.At(0, 20), Rgb(255, 255, 255));

    const Pixels check = BuiltInPixels(BuiltInImage::Check);
    ASSERT_EQ(check.width, 32);
    ASSERT_EQ(check.height, 32);
    int masked = 0, drawn = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The mask drops the top byte so that the source compares with the three colour bytes
            // Rgb gives.
            const uint32_t source = check.At(x, y) & 0x00FFFFFFu;
            const uint32_t shown = grab.At(40 + x, 40 + y);
            // Pixels of the picture in Rgb(128, 0, 128) are the mask colour: the box's white must
            // show through there, while every other pixel shows its own colour.
            if (source == Rgb(128, 0, 128)) {
                EXPECT_EQ(shown, Rgb(255, 255, 255)) << x << "," << y;
                ++masked;
            } else {
                EXPECT_EQ(shown, source) << x << "," << y;
                ++drawn;
            }
        }
    }
    // Both counts above zero prove the picture has transparent and opaque parts, so neither branch
    // passed vacuously.
    EXPECT_GT(masked, 0);
    EXPECT_GT(drawn, 0);
}

TEST_F(ToolkitTest, AutoRedrawKeepsWhatWasDrawnOutsideThePaintEvent) {
    Form form("frmKeep", 3000, 3000);
    PictureBox& box = form.AddPictureBox("pic");
    box.Move(0, 0, 750, 750);
    box.SetBackColor(RGBColor(255, 255, 255));
    box.SetAutoRedraw(true);
    // The line is drawn before Show and outside any paint handler; only AutoRedraw keeps it for
    // the first paint. 150 twips is row 10 and 750 twips is 50 pixels across.
    box.DrawLine(0, 150, 750, 150, RGBColor(0, 128, 0));
    form.Show();
    const PixelImage grab = GrabControl(box);
    EXPECT_EQ(grab.At(20, 10), Rgb(0, 128, 0));
    // Row 11 white shows the line is one pixel thick.
    EXPECT_EQ(grab.At(20, 11), Rgb(255, 255, 255));
}

TEST_F(ToolkitTest, APostedClickRunsFromTheLoopAfterTheCallerReturns) {
    Form form("frmPost", 3000, 2000);
    CommandButton& button = form.AddCommandButton("cmd");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // The command's wParam carries the control identifier in the low 16 bits and the notification
    // kBnClicked in the high 16, as a button's click command does.
    const int32_t wParam = GetDlgCtrlID(button.hWnd()) | (static_cast<int32_t>(kBnClicked) << 16);
    EXPECT_NE(PostMessageA(GetParent(button.hWnd()), kWmCommand, wParam, button.hWnd()), 0);
    // Posting only queues the command: no click has run when PostMessageA returns.
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(LoopUntil([&] { return clicks == 1; }));
    // Posting to handle 0 fails with 0 rather than reaching some window.
    EXPECT_EQ(PostMessageA(0, kWmCommand, wParam, button.hWnd()), 0);
    EXPECT_EQ(GetParent(0), 0);
}

TEST_F(ToolkitTest, WindowsAreFoundByCaptionAndStaleHandlesFindNothing) {
    int32_t handle = 0;
    {
        Form form("frmFind", 3000, 2000);
        form.SetCaption("Jantrel find me");
        handle = form.hWnd();
        EXPECT_EQ(FindWindowA(nullptr, "Jantrel find me"), handle);
        // FindWindowA matches the whole caption: a prefix finds nothing.
        EXPECT_EQ(FindWindowA(nullptr, "Jantrel find"), 0);
        EXPECT_EQ(SetForegroundWindow(handle), 1);
    }
    EXPECT_EQ(FindWindowA(nullptr, "Jantrel find me"), 0);
    // Once the form's scope has ended, its old handle finds no window and SetForegroundWindow on
    // it returns 0.
    EXPECT_EQ(SetForegroundWindow(handle), 0);
}

TEST_F(ToolkitTest, TheStockFontsFaceIsCopiedUpToTheBufferSize) {
    Form form("frmFace", 3000, 2000);
    // SelectObject returns the font the device context held, which is put back at the end of the
    // test.
    const int32_t previous = SelectObject(form.hDC(), GetStockObject(kDefaultGuiFont));
    ASSERT_NE(previous, 0);
    char buffer[80];
    // Filling with 'x' first makes the std::string read below depend on GetTextFaceA writing its
    // terminating NUL.
    std::memset(buffer, 'x', sizeof buffer);
    const int32_t n = GetTextFaceA(form.hDC(), 80, buffer);
    EXPECT_EQ(std::string(buffer), DefaultGuiFont().name);
    EXPECT_EQ(n, static_cast<int32_t>(DefaultGuiFont().name.size()));
    char small[4];
    // With a 4-byte buffer only 3 characters fit beside the NUL, and the count returned is those
    // 3.
    EXPECT_EQ(GetTextFaceA(form.hDC(), 4, small), 3);
    EXPECT_EQ(std::string(small), DefaultGuiFont().name.substr(0, 3));
    // Putting the previous font back returns the stock font that was selected, proving the
    // selection held in between.
    EXPECT_EQ(SelectObject(form.hDC(), previous), GetStockObject(kDefaultGuiFont));
    // A null device context gives 0 and leaves the buffer alone.
    EXPECT_EQ(GetTextFaceA(0, 80, buffer), 0);
}

TEST_F(ToolkitTest, MeasuringWithWordBreaksWrapsAtTheWidth) {
    Form form("frmMeasure", 3000, 2000);
    const std::string text = "one two three four five six seven eight nine ten";
    PixelRect oneLine{0, 0, 2000, 0};
    // kDtCalcrect only measures: the rectangle's right and bottom are set to the text's extent and
    // nothing is drawn.
    DrawTextA(form.hDC(), text, oneLine, kDtCalcrect | kDtWordbreak);
    PixelRect narrow{0, 0, 60, 0};
    DrawTextA(form.hDC(), text, narrow, kDtCalcrect | kDtWordbreak);
    EXPECT_GT(oneLine.right, 60);
    EXPECT_LE(narrow.right, 60);
    // Wrapped into a 60-pixel column, the ten words take at least three lines of the one-line
    // height.
    EXPECT_GE(narrow.bottom, 3 * oneLine.bottom);
    // A word longer than a whole line breaks inside, so that none of it is cut off.
    PixelRect word{0, 0, 60, 0};
    DrawTextA(form.hDC(), "unbreakableunbreakableunbreakable", word, kDtCalcrect | kDtWordbreak);
    EXPECT_LE(word.right, 60);
    EXPECT_GE(word.bottom, 3 * oneLine.bottom);
    // TextWidth answers in twips, the measured pixels times 15.
    EXPECT_EQ(form.TextWidth(text), oneLine.right * 15);
    // CR LF, LF and a lone CR each end a line.
    for (const char* twoLines : {"one\r\ntwo", "one\ntwo", "one\rtwo"}) {
        PixelRect r{0, 0, 2000, 0};
        DrawTextA(form.hDC(), twoLines, r, kDtCalcrect | kDtWordbreak);
        PixelRect one{0, 0, 2000, 0};
        DrawTextA(form.hDC(), "one", one, kDtCalcrect | kDtWordbreak);
        // Each of the three line endings makes exactly two lines of the height of "one".
        EXPECT_EQ(r.bottom, 2 * one.bottom) << twoLines;
        EXPECT_EQ(form.TextWidth(twoLines), r.right * 15.0) << twoLines;
        EXPECT_EQ(form.TextHeight(twoLines), 2 * form.TextHeight("one")) << twoLines;
    }
}

// The form's hDC measures with the form's font, also after the font has changed (a message box
// sizes its text so); a font that the program selected there stays until it gives it back.
TEST_F(ToolkitTest, TheFormsDeviceContextFollowsItsFontUnlessTheProgramSelectedOne) {
    Form form("frmFollow", 3000, 2000);
    const std::string text = "Measured with the form's font";
    auto width = [&] {
        PixelRect r{0, 0, 2000, 0};
        DrawTextA(form.hDC(), text, r, kDtCalcrect | kDtWordbreak);
        return r.right;
    };
    form.SetFontSize(8);
    // Each width() call measures through form.hDC() with no font selected by the test, so the
    // change of size must reach the device context.
    const int small = width();
    form.SetFontSize(20);
    const int large = width();
    // Size 20 against size 8 is 2.5 times larger; more than double shows the new font was used,
    // not only rounding.
    EXPECT_GT(large, small * 2);
    EXPECT_EQ(large * 15.0, form.TextWidth(text));

    const int32_t previous = SelectObject(form.hDC(), GetStockObject(kDefaultGuiFont));
    const int stock = width();
    form.SetFontSize(8);
    // While the program's own font is selected in the hDC, changing the form's font size leaves
    // the measured width unchanged.
    EXPECT_EQ(width(), stock);
    SelectObject(form.hDC(), previous);
    // After the program gives the font back, the hDC measures with the form's current size 8
    // again.
    EXPECT_EQ(width(), small);
}

// Texts in Japanese show their glyphs, not the same empty box for every character: two
// different characters must draw differently.
TEST_F(ToolkitTest, JapaneseTextsShowTheirGlyphs) {
    Form form("frmGlyphs", 3000, 3000);
    PictureBox& box = form.AddPictureBox("pic");
    box.Move(0, 0, 1500, 750);
    box.SetBackColor(RGBColor(255, 255, 255));
    box.SetForeColor(RGBColor(0, 0, 0));
    box.SetFontName(DefaultGuiFont().name);
    box.SetFontSize(12);
    std::string shown = "日";
    // The lambda captures shown by reference, so changing shown before the second grab changes
    // what the next paint draws.
    box.onPaint = [&] { box.DrawText(shown, PixelRect{0, 0, 100, 50}, false); };
    form.Show();
    const PixelImage sun = GrabControl(box);
    shown = "本";
    // GrabControl repaints the box, so this grab holds the second character.
    const PixelImage book = GrabControl(box);
    EXPECT_NE(sun, book) << "both characters draw alike: no installed font has Japanese glyphs "
                            "(scripts/install-deps.sh installs fonts-ipafont-gothic; under Wine, "
                            "scripts/wine-prefix.sh links it to the dialog faces)";
}

TEST_F(ToolkitTest, SelectionOfATextBoxIsInCharacters) {
    Form form("frmText", 3000, 2000);
    TextBox& box = form.AddTextBox("txt");
    box.SetText("Größe 日本");
    box.SetSelStart(0);
    // "Größe 日本" is 8 characters but more bytes; a length of 8 selects the whole text only if
    // lengths count characters.
    box.SetSelLength(8);
    EXPECT_EQ(box.SelStart(), 0);
    EXPECT_EQ(box.SelLength(), 8);
    box.SetSelLength(0);
    EXPECT_EQ(box.SelLength(), 0);
    // Selecting and clearing the selection must leave the text itself as set.
    EXPECT_EQ(box.Text(), "Größe 日本");
}

TEST_F(ToolkitTest, APictureOfAFormIsAPngFile) {
    testing_support::TempFolder folder;
    Form form("frmPicture", 3000, 1500);
    form.SetBackColor(RGBColor(192, 192, 192));
    form.Show();
    std::string problem;
    const std::string path = folder.Path() + "/form.png";
    ASSERT_TRUE(SaveFormImage(form, path, &problem)) << problem;
    std::ifstream file(testing_support::PathOf(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const std::optional<png_test::Png> saved = png_test::ReadPng(bytes, &problem);
    ASSERT_TRUE(saved.has_value()) << problem;
    EXPECT_EQ(saved->pixels.width, 200);
    // 3000 x 1500 twips over 15 make a picture of 200 x 100 pixels.
    EXPECT_EQ(saved->pixels.height, 100);
    // The centre pixel holds the back colour 192, 192, 192 with a fully set top byte.
    EXPECT_EQ(saved->pixels.At(100, 50), 0xFFC0C0C0u);
    // The file is the portable encoder's: the same pixels give the same bytes on every system.
    const std::optional<std::string> png = FormImagePng(form, &problem);
    ASSERT_TRUE(png.has_value()) << problem;
    // The saved file's decoded pixels, encoded again with EncodePng, must give exactly the bytes
    // FormImagePng returns.
    EXPECT_EQ(EncodePng(saved->pixels, nullptr), png);
    // A folder that does not exist makes saving fail and fills problem with a reason.
    EXPECT_FALSE(SaveFormImage(form, folder.Path() + "/missing/form.png", &problem));
    EXPECT_FALSE(problem.empty());
}

// A form disabled in code takes no input at all, as a disabled window of the window system:
// neither its close box (pressed, or closed by the window system) nor keys nor clicks reach
// it. Enabled again, every one of them does.
TEST_F(ToolkitTest, ADisabledFormTakesNoInputUntilItIsEnabledAgain) {
    Form form("frmDisabled", 4500, 3000);
    std::vector<std::string> heard;
    CommandButton& ok = form.AddCommandButton("ok");
    CommandButton& cancel = form.AddCommandButton("cancel");
    PictureBox& box = form.AddPictureBox("pic");
    ok.Move(150, 150, 1200, 360);
    cancel.Move(1500, 150, 1200, 360);
    box.Move(150, 750, 1500, 1500);
    ok.SetDefault(true);
    cancel.SetCancel(true);
    ok.onClick = [&] { heard.push_back("ok"); };
    cancel.onClick = [&] { heard.push_back("cancel"); };
    box.onClick = [&] { heard.push_back("picture"); };
    form.onHelpKey = [&] { heard.push_back("help"); };
    // The close box is refused, so that the form stays for the next row.
    form.onQueryUnload = [&](UnloadReason) {
        heard.push_back("close");
        return true;
    };
    form.Show();
    ok.SetFocus();

    struct Input {
        const char* name;
        std::function<void()> give;
        const char* heard;
    };
    // Each row names an input, the action that gives it, and the one word it must be heard as once
    // the form is enabled again.
    const Input inputs[] = {
        {"the close box", [&] { PressCloseBox(form); }, "close"},
        {"a close from the window system", [&] { CloseFromWindowSystem(form); }, "close"},
        {"Enter", [&] { PressKey(form, Key::Enter); }, "ok"},
        {"Esc", [&] { PressKey(form, Key::Escape); }, "cancel"},
        {"F1", [&] { PressKey(form, Key::F1); }, "help"},
        {"a click on a button", [&] { MouseClick(cancel); }, "cancel"},
        {"a click on a picture box", [&] { MouseClick(box); }, "picture"},
    };

    form.SetEnabled(false);
    EXPECT_FALSE(form.Enabled());
    for (const Input& input : inputs) {
        SCOPED_TRACE(std::string("disabled, ") + input.name);
        heard.clear();
        input.give();
        // DoEvents lets queued messages run, so an input that would arrive late is still caught by
        // the check below.
        DoEvents();
        // front() is only printed when heard is not empty, which is exactly when the expectation
        // fails.
        EXPECT_TRUE(heard.empty()) << heard.front();
        EXPECT_TRUE(form.Visible());
    }
    // A click posted by the program is no input of the operator's: it still arrives.
    heard.clear();
    // wParam here is the bare identifier, so the high word is 0 for the notification.
    EXPECT_NE(PostMessageA(form.hWnd(), kWmCommand, ok.ControlId(), ok.hWnd()), 0);
    bool drained = false;
    PostToLoop([&] { drained = true; });
    // The work posted after the command runs after it, so once drained is set the command has been
    // handled.
    ASSERT_TRUE(LoopUntil([&] { return drained; }));
    // A program's own posted command still reaches a disabled form.
    EXPECT_EQ(heard, (std::vector<std::string>{"ok"}));

    form.SetEnabled(true);
    EXPECT_TRUE(form.Enabled());
    for (const Input& input : inputs) {
        SCOPED_TRACE(std::string("enabled again, ") + input.name);
        heard.clear();
        input.give();
        DoEvents();
        // Enabled again, every input is heard once and as its own word.
        EXPECT_EQ(heard, (std::vector<std::string>{input.heard}));
    }
}

// Disabling a form leaves its controls drawn as they were (a window system does not redraw
// the children of a disabled window grey); only the controls' own Enabled greys them.
TEST_F(ToolkitTest, ADisabledFormKeepsTheLooksOfItsControls) {
    Form form("frmLooks", 4500, 3000);
    CommandButton& button = form.AddCommandButton("cmd");
    button.SetCaption("Cancel");
    button.Move(150, 150, 1320, 500);
    Label& label = form.AddLabel("lbl");
    label.SetCaption("Directions");
    label.Move(1650, 150, 2000, 300);
    TextBox& text = form.AddTextBox("txt");
    text.SetText("12.5");
    text.Move(150, 900, 1500, 360);
    CheckBox& check = form.AddCheckBox("chk");
    check.SetCaption("Option");
    check.Move(1800, 900, 1500, 360);
    form.Show();

    // Four kinds of control are grabbed in their enabled looks as the reference for the
    // comparisons below.
    const PixelImage enabled = GrabForm(form);
    ASSERT_FALSE(enabled.IsNull());
    form.SetEnabled(false);
    // Disabling the form must not change a single pixel of its controls.
    EXPECT_TRUE(GrabForm(form) == enabled) << "the controls were drawn as disabled";
    // The form's Enabled does not pass down into the button's.
    EXPECT_TRUE(button.Enabled());
    form.SetEnabled(true);
    EXPECT_TRUE(GrabForm(form) == enabled);

    // The pixels can tell: a disabled button's caption is drawn grey.
    button.SetEnabled(false);
    // The same grab does differ once the button itself is disabled, so the equal grabs above do
    // show something.
    EXPECT_FALSE(GrabForm(form) == enabled);
}

// Control identifiers are those of a dialog's controls: small numbers from 1 in the order the
// controls were added, counted within their form, so that another form uses the same ones.
TEST_F(ToolkitTest, ControlIdsCountWithinTheirFormAndACommandFindsTheFormsOwnControl) {
    Form first("frmFirst", 3000, 2000);
    Form second("frmSecond", 3000, 2000);
    std::vector<int32_t> firstIds, secondIds;
    first.AddLabel("a");
    second.AddLine("a");
    CommandButton& firstButton = first.AddCommandButton("b");
    CommandButton& secondButton = second.AddCommandButton("b");
    first.AddTimer("c");
    second.AddPictureBox("c");
    for (const Control* c : first.Controls()) firstIds.push_back(c->ControlId());
    for (const Control* c : second.Controls()) secondIds.push_back(c->ControlId());
    // Identifiers count from 1 per form in the order of adding, whatever the kind of control, and
    // windowless ones take a number too.
    EXPECT_EQ(firstIds, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(secondIds, (std::vector<int32_t>{1, 2, 3}));
    // The windowed button's own window carries its identifier, so a command names it by that
    // number.
    EXPECT_EQ(GetDlgCtrlID(secondButton.hWnd()), 2);

    // The same identifier in a command to each form clicks that form's button only.
    std::vector<std::string> clicks;
    firstButton.onClick = [&] { clicks.push_back("first"); };
    secondButton.onClick = [&] { clicks.push_back("second"); };
    // Both commands carry identifier 2; each form resolves it among its own controls, so each
    // reaches its own button.
    EXPECT_NE(PostMessageA(second.hWnd(), kWmCommand, 2, secondButton.hWnd()), 0);
    EXPECT_NE(PostMessageA(first.hWnd(), kWmCommand, 2, firstButton.hWnd()), 0);
    // Work posted after the commands runs after them.
    bool drained = false;
    PostToLoop([&] { drained = true; });
    ASSERT_TRUE(LoopUntil([&] { return drained; }));
    // Commands posted second then first are handled in that order, one click to each form.
    EXPECT_EQ(clicks, (std::vector<std::string>{"second", "first"}));
}
