// The program's message box, shown for real on the offscreen screen. ShowMessageBox waits in
// the box's modal show, so each test posts what the operator does to the event loop before the
// call: it runs inside the show, once the box is on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LoopUntil.h"
#include "RegistrySandbox.h"
#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Input.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextMetrics.h"
#include "platform/forms/ToolkitForTesting.h"
#include "platform/system/Events.h"
#include "strings/modStringRes.h"
#include "ui/frmMessageBox.h"
#include "ui/modMessageBox.h"
#include "ui/modMessageBoxForTesting.h"

using modMessageBox::CurrentMessageBox;
using modMessageBox::ShowMessageBox;
using platform::Key;
using platform::MousePointer;

namespace {

// The test binary's file name: the title of a box shown without one.
constexpr const char* kExecutableName = "ui_tests";
// The colour the icon test treats as see-through in the built-in pictures: where a picture pixel
// has it, the shot must show the box's back colour, and the colour itself must never be seen.
constexpr platform::Color kMaskColor = 0x00800080;

class MessageBoxTest : public ::testing::Test {
  protected:
    // Each test starts with no presenter, so ShowMessageBox puts up the real box rather than
    // handing the call to a presenter as the last test does; the string resources are closed and
    // opened again with language 1033, so that every test sees the same captions, such as "OK" and
    // "Cancel".
    void SetUp() override {
        ASSERT_TRUE(platform::WindowsAvailable())
            << "the message box tests show windows: run them with QT_QPA_PLATFORM=offscreen or "
               "on a display";
        modMessageBox::SetPresenter(nullptr);
        modStringRes::CloseStringRes();
        modStringRes::InitStringRes();
        int32_t language = 1033;
        modStringRes::SetResLanguage(language);
        // The pointer is reset because several tests check that the call leaves it as it found it.
        platform::SetMousePointer(MousePointer::Default);
    }
    void TearDown() override {
        // Let the windows of this test go before the next one starts.
        platform::DoEvents();
        modStringRes::CloseStringRes();
        platform::SetMousePointer(MousePointer::Default);
    }

    // The registry sandbox is a member, so it lasts from SetUp to TearDown of each test.
    testing_support::RegistrySandbox m_Registry;
};

using Act = std::function<void(ui::frmMessageBox&)>;

// Runs `act` from the event loop once the box that `which` names is shown. The act closes the
// box; a box that it leaves open is a failure and is unloaded, so that the waiting call returns.
void WhenShown(std::function<ui::frmMessageBox*()> which, Act act) {
    // The act is posted rather than run, so it runs only once the caller has entered the modal
    // show; `which` is asked again and again from inside the loop, because the box it names may
    // not exist yet when the act is posted.
    platform::PostToLoop([which = std::move(which), act = std::move(act)] {
        ui::frmMessageBox* box = nullptr;
        const bool shown = testing_support::LoopUntil([&] {
            box = which();
            return box != nullptr && box->Window() != nullptr && box->Window()->Visible();
        });
        if (!shown) {
            ADD_FAILURE() << "the message box was not shown";
            if (box != nullptr) box->Unload();
            return;
        }
        // The act must have closed the box by the time it returns: the check below runs straight
        // after, with no event processing in between.
        act(*box);
        if (box->Window() != nullptr) {
            ADD_FAILURE() << "the message box is still shown";
            box->Unload();
        }
    });
}

// The box that ShowMessageBox shows.
void WhenShown(Act act) {
    // CurrentMessageBox is asked on each pass, so this form waits for whichever box the next
    // ShowMessageBox call makes current.
    WhenShown([] { return CurrentMessageBox(); }, std::move(act));
}

// Index 0 is the hidden template button and 1 to ButtonCount are the shown ones; a control that is
// missing or is not a command button gives null, which Captions turns into "(missing)".
platform::CommandButton* Button(const ui::frmMessageBox& box, int16_t index) {
    platform::Control* c = box.Window()->FindControl("cmdButton", index);
    if (c == nullptr || c->Kind() != platform::ControlKind::CommandButton) return nullptr;
    return static_cast<platform::CommandButton*>(c);
}

// Icon and Message cast without a check, so they rely on every box having "picIcon" and "lblMsg".
platform::PictureBox& Icon(const ui::frmMessageBox& box) {
    return static_cast<platform::PictureBox&>(*box.Window()->FindControl("picIcon"));
}

platform::Label& Message(const ui::frmMessageBox& box) {
    return static_cast<platform::Label&>(*box.Window()->FindControl("lblMsg"));
}

std::vector<std::string> Captions(const ui::frmMessageBox& box) {
    std::vector<std::string> captions;
    // Captions run from button 1, so the list reads left to right and leaves out the hidden
    // template at index 0.
    for (int16_t i = 1; i <= box.ButtonCount(); ++i) {
        const platform::CommandButton* b = Button(box, i);
        captions.push_back(b != nullptr ? b->Caption() : "(missing)");
    }
    return captions;
}

// Closes the box as the operator would, with Enter.
void PressEnter(ui::frmMessageBox& box) {
    // The key goes to the window, not to a button, so the box's default button is the one that
    // answers it.
    platform::PressKey(*box.Window(), Key::Enter);
}

// A short text: one line, narrower than the least width of a box.
const std::string kShortText = "Saved.";

}  // namespace

TEST_F(MessageBoxTest, WithoutOptionsOrTitleTheBoxHasOKNoIconAndTheExecutableName) {
    WhenShown([](ui::frmMessageBox& box) {
        EXPECT_EQ(box.Window()->Caption(), kExecutableName);
        EXPECT_EQ(Captions(box), std::vector<std::string>{"OK"});
        EXPECT_FALSE(box.IconShown());
        EXPECT_FALSE(Icon(box).Visible());
        EXPECT_EQ(Message(box).Caption(), kShortText);
        // With no icon the message starts at the 150 margin; the icon rows below show it moved
        // right by the icon's room.
        EXPECT_EQ(Message(box).Left(), 150);
        EXPECT_FALSE(Button(box, 0)->Visible());  // the template stays hidden
        PressEnter(box);
    });
    EXPECT_EQ(ShowMessageBox(kShortText), modMessageBox::kOK);
    EXPECT_EQ(CurrentMessageBox(), nullptr);
}

TEST_F(MessageBoxTest, TheIconBitsDrawTheirPictureLeftOfTheText) {
    struct Row {
        int16_t options;
        std::optional<platform::BuiltInImage> picture;
    };
    // The icon comes from the 0x70 bits taken as one value, not as separate flags: 0x10 to 0x40
    // each pick a picture, while 0x50 and 0xF0 match none of the four and show no icon, as 0x00
    // does.
    const Row rows[] = {
        {0x10, platform::BuiltInImage::Critical},
        {0x20, platform::BuiltInImage::Question},
        {0x30, platform::BuiltInImage::Exclamation},
        {0x40, platform::BuiltInImage::Information},
        {0x00, std::nullopt},
        {0x50, std::nullopt},
        {0xF0, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "options " << row.options);
        WhenShown([&](ui::frmMessageBox& box) {
            EXPECT_EQ(box.Window()->Caption(), kExecutableName);
            platform::PictureBox& icon = Icon(box);
            EXPECT_EQ(box.IconShown(), row.picture.has_value());
            EXPECT_EQ(icon.Visible(), row.picture.has_value());
            if (!row.picture) {
                EXPECT_EQ(Message(box).Left(), 150);
                PressEnter(box);
                return;
            }
            // With an icon the picture stands 180 in and the message at 150 + 180 + 510 = 840,
            // which is 690 further right than without one.
            EXPECT_EQ(icon.Left(), 180);
            EXPECT_GE(icon.Top(), 120);
            EXPECT_EQ(Message(box).Left(), 150 + 180 + 510);

            // The picture stands at the box's top left corner, its mask colour showing the
            // box's back colour.
            const platform::PixelImage shot = platform::GrabControl(icon);
            const platform::Pixels picture = platform::BuiltInPixels(*row.picture);
            const uint32_t mask = platform::RgbOf(kMaskColor);
            const uint32_t back = platform::RgbOf(icon.BackColor());
            ASSERT_GE(shot.width, picture.width);
            ASSERT_GE(shot.height, picture.height);
            // Each pixel of the shot is compared with what it should be: the picture's pixel with
            // its top byte cleared, or the box's back colour where the picture has the mask colour
            // or where the shot reaches past the picture; drawn counts pixels that are neither
            // back nor mask colour, to prove the picture shows at all.
            int drawn = 0, mismatched = 0, maskShown = 0;
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    const uint32_t seen = shot.At(x, y);
                    if (seen == mask) ++maskShown;
                    const bool inPicture = x < picture.width && y < picture.height;
                    const uint32_t source = inPicture ? picture.At(x, y) & 0x00FFFFFFu : mask;
                    const uint32_t expected = source != mask ? source : back;
                    if (seen != expected) ++mismatched;
                    if (seen != back && seen != mask) ++drawn;
                }
            }
            EXPECT_GT(drawn, 0) << "nothing of the picture is seen";
            EXPECT_EQ(mismatched, 0);
            EXPECT_EQ(maskShown, 0);
            PressEnter(box);
        });
        EXPECT_EQ(ShowMessageBox(kShortText, row.options), modMessageBox::kOK);
    }
}

TEST_F(MessageBoxTest, EnterPressesTheDefaultButton) {
    struct Row {
        int16_t options;
        int16_t defaultButton;
        int16_t code;
    };
    // The 0x100 digit picks the default button (0x000 the first, 0x100 the second, 0x200 the
    // third), and a number past the set's last button falls back to the first, as 0x201 with two
    // buttons and 0x303 with three show; Enter then returns that button's code.
    const Row rows[] = {
        {0x000, 1, modMessageBox::kOK},         {0x100 + 4, 2, modMessageBox::kNo},
        {0x201, 1, modMessageBox::kOK},  // there is no third button
        {0x100 + 0, 1, modMessageBox::kOK},     {0x200 + 2, 3, modMessageBox::kIgnore},
        {0x200 + 3, 3, modMessageBox::kCancel}, {0x100 + 5, 2, modMessageBox::kCancel},
        {0x300 + 3, 1, modMessageBox::kYes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "options " << row.options);
        WhenShown([&](ui::frmMessageBox& box) {
            EXPECT_EQ(box.DefaultButton(), row.defaultButton);
            // The loop starts at 0, so the hidden template must not be the default either.
            for (int16_t i = 0; i <= box.ButtonCount(); ++i) {
                EXPECT_EQ(Button(box, i)->Default(), i == row.defaultButton) << "button " << i;
            }
            PressEnter(box);
        });
        EXPECT_EQ(ShowMessageBox(kShortText, row.options, "Enter"), row.code);
    }
}

TEST_F(MessageBoxTest, EscapePressesCancelOnlyWhenTheSetHasOneAndTheCloseBoxDoesNothing) {
    struct Row {
        int16_t options;
        bool escapeCloses;
        int16_t code;  // after Escape, or else after Enter
    };
    // Escape closes only sets 1, 3 and 5, each of which has a Cancel button, and returns kCancel;
    // in the others the box stays open with a return code of 0, and Enter then gives the default
    // button's code.
    const Row rows[] = {
        {0, false, modMessageBox::kOK},         {1, true, modMessageBox::kCancel},
        {2, false, modMessageBox::kAbort},      {3, true, modMessageBox::kCancel},
        {4 + 0x100, false, modMessageBox::kNo}, {5, true, modMessageBox::kCancel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "options " << row.options);
        WhenShown([&](ui::frmMessageBox& box) {
            // DoEvents lets anything the close box queued run before the box is checked, so a
            // close that is merely delayed is still caught.
            platform::PressCloseBox(*box.Window());
            platform::DoEvents();
            ASSERT_NE(box.Window(), nullptr) << "the close box closed the message box";
            EXPECT_TRUE(box.Window()->Visible());

            platform::PressKey(*box.Window(), Key::Escape);
            platform::DoEvents();
            EXPECT_EQ(box.Window() == nullptr, row.escapeCloses);
            if (box.Window() != nullptr) {
                EXPECT_TRUE(box.Window()->Visible());
                EXPECT_EQ(box.ReturnCode(), 0);
                PressEnter(box);
            }
        });
        EXPECT_EQ(ShowMessageBox(kShortText, row.options, "Escape"), row.code);
    }
}

TEST_F(MessageBoxTest, EveryButtonReturnsItsCodeAndThePointerComesBack) {
    struct Row {
        int16_t options;
        std::vector<std::string> captions;
        std::vector<int16_t> codes;
    };
    // Each row lists the captions left to right and the code each button returns: Cancel gives 2
    // in sets 1, 3 and 5, and Retry gives 4 in both sets 2 and 5.
    const Row rows[] = {
        {0, {"OK"}, {1}},
        {1, {"OK", "Cancel"}, {1, 2}},
        {2, {"Abort", "Retry", "Ignore"}, {3, 4, 5}},
        {3, {"Yes", "No", "Cancel"}, {6, 7, 2}},
        {4, {"Yes", "No"}, {6, 7}},
        {5, {"Retry", "Cancel"}, {4, 2}},
    };
    for (const Row& row : rows) {
        for (int16_t pressed = 1; pressed <= static_cast<int16_t>(row.codes.size()); ++pressed) {
            SCOPED_TRACE(testing::Message() << "options " << row.options << ", button " << pressed);
            // The pointer before the call alternates between two shapes from press to press, so
            // the check after the call tells a true restore from a reset to one fixed shape; while
            // the box is shown the pointer must be Arrow.
            const MousePointer before =
                pressed % 2 == 0 ? MousePointer::ArrowHourglass : MousePointer::Default;
            platform::SetMousePointer(before);
            WhenShown([&](ui::frmMessageBox& box) {
                EXPECT_EQ(platform::GetMousePointer(), MousePointer::Arrow);
                EXPECT_EQ(Captions(box), row.captions);
                platform::CommandButton* button = Button(box, pressed);
                ASSERT_NE(button, nullptr);
                platform::MouseClick(*button);
            });
            EXPECT_EQ(ShowMessageBox(kShortText, row.options, "Buttons"), row.codes[pressed - 1]);
            EXPECT_EQ(platform::GetMousePointer(), before);
        }
    }
}

TEST_F(MessageBoxTest, AShortTextGetsTheLeastWidthWithRoomForTheIcon) {
    struct Row {
        int16_t options;
        double width;
    };
    const Row rows[] = {
        {0, 3700},
        {0x40, 3700 + 690},
        // Three buttons need 3 x (1275 + 150) + 150.
        {2, 4425},
        {2 + 0x40, 4425 + 690},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "options " << row.options);
        WhenShown([&](ui::frmMessageBox& box) {
            const platform::Form& form = *box.Window();
            EXPECT_EQ(form.Width(), row.width);
            const double iconEdge = box.IconShown() ? 690 : 0;
            EXPECT_EQ(Message(box).Left(), 150 + iconEdge);
            // The message fills the width left between the icon's room and 300 of margins: for the
            // one-button box with an icon that is 4390 - 690 - 300 = 3400.
            EXPECT_EQ(Message(box).Width(), row.width - iconEdge - 300);
            // The text band, then the button band of 345 + 300, at least 1080 high itself
            // when both together would be less.
            const double text = Message(box).Height();
            // Traced: text 300 high gives 300 + 645 = 945, under 1080, so the form must be 300 +
            // 1080 = 1380 high; text 500 high gives 1145, so the form must be 500 + 645 = 1145
            // high.
            EXPECT_EQ(form.Height(), text + (text + 645 < 1080 ? 1080 : 645));
            EXPECT_EQ(Message(box).Top(), 120);
            // The box is centred on the screen in both directions.
            EXPECT_EQ(form.Left(), (platform::ScreenWidthTwips() - form.Width()) / 2);
            EXPECT_EQ(form.Top(), (platform::ScreenHeightTwips() - form.Height()) / 2);
            PressEnter(box);
        });
        // DefaultButtonCode gives the code that Enter yields for these options, the same rule the
        // Enter test traces.
        EXPECT_EQ(ShowMessageBox(kShortText, row.options, "Width"),
                  modMessageBox::DefaultButtonCode(row.options));
    }
}

TEST_F(MessageBoxTest, ALongTextWrapsWithinTheScreen) {
    std::string words;
    // 300 words make a text far wider than any screen, so the box is forced to its greatest width
    // and to many lines.
    for (int i = 0; i < 300; ++i) words += "measure ";
    // A word longer than a whole line (a long path, say) breaks inside, so none of it is lost.
    const std::string path = "/" + std::string(3000, 'a') + "/part.ini";
    // The widest a box may be is the screen width less 3000; a text this long must take that whole
    // width, rounded to a whole number.
    const double limit = platform::ScreenWidthTwips() - 3000;
    for (const auto& [text, options] :
         {std::pair{words, 0}, std::pair{words, 0x40}, std::pair{path, 0}, std::pair{path, 0x40}}) {
        SCOPED_TRACE(testing::Message()
                     << "options " << options << ", text of " << text.size() << " bytes");
        WhenShown([&](ui::frmMessageBox& box) {
            const platform::Form& form = *box.Window();
            const platform::Label& label = Message(box);
            EXPECT_LE(form.Width(), limit);
            EXPECT_EQ(form.Width(), std::nearbyint(limit));
            // The label ends 150 short of the form's right edge, with or without an icon.
            EXPECT_EQ(label.Left() + label.Width() + 150, form.Width());
            // The text band holds many lines: more than two of the label's font.
            const double line =
                platform::MeasureText(label.Font(), "measure", 100000, false).Height() *
                platform::TwipsPerPixelY();
            ASSERT_GT(line, 0);
            // The form's outer height less its inner height, plus the label's top margin, is taken
            // off the label's height before it is compared with two lines.
            const double frame = form.Height() - form.ScaleHeight() + label.Top();
            EXPECT_GT(label.Height() - frame, 2 * line);
            // Every line fits the label: nothing runs past its right edge.
            const auto labelPx = static_cast<int32_t>(label.Width() / platform::TwipsPerPixelX());
            EXPECT_LE(platform::MeasureText(label.Font(), text, labelPx, true).Width(), labelPx);
            PressEnter(box);
        });
        EXPECT_EQ(ShowMessageBox(text, static_cast<int16_t>(options), "Long"), modMessageBox::kOK);
    }
}

TEST_F(MessageBoxTest, ButtonsStandInARowAtTheBottomRight) {
    // Options 0, 1 and 2 give one, two and three buttons; 3 + 0x40 adds an icon to a three-button
    // set, and the row must stand where it would without one.
    for (const int16_t options : {0, 1, 2, 3 + 0x40}) {
        SCOPED_TRACE(testing::Message() << "options " << options);
        WhenShown([&](ui::frmMessageBox& box) {
            const platform::Form& form = *box.Window();
            const int16_t count = box.ButtonCount();
            ASSERT_GE(count, 1);
            for (int16_t i = 1; i <= count; ++i) {
                SCOPED_TRACE(testing::Message() << "button " << i);
                const platform::CommandButton& b = *Button(box, i);
                EXPECT_EQ(b.Width(), 1275);
                EXPECT_EQ(b.Height(), 345);
                // The row is right-aligned: the last button stands 150 from the right edge and
                // each earlier one 1425 further left; for a 4425-wide box with three buttons,
                // button 1 stands at 4425 - 1425 - 2 x 1425 = 150.
                EXPECT_EQ(b.Left(), form.Width() - 1275 - 150 - (count - i) * (1275 + 150));
                // Every button's top is 345 + 450 above the form's full height, the same for each
                // count.
                EXPECT_EQ(b.Top(), form.Height() - 345 - 450);
            }
            PressEnter(box);
        });
        EXPECT_EQ(ShowMessageBox(kShortText, options, "Buttons"),
                  modMessageBox::DefaultButtonCode(options));
    }
}

TEST_F(MessageBoxTest, YesNoIsTrueOnlyForYes) {
    struct Row {
        int16_t pressed;  // 0: closed without a button
        bool result;
    };
    // Yes gives true, while No and a box unloaded without any button both give false.
    for (const Row& row : {Row{1, true}, Row{2, false}, Row{0, false}}) {
        SCOPED_TRACE(testing::Message() << "button " << row.pressed);
        // The test makes the box itself and hands it to WhenShown, because YesNo is called on this
        // object and not through ShowMessageBox, so CurrentMessageBox would not find it.
        ui::frmMessageBox box;
        WhenShown([&] { return &box; },
                  [&](ui::frmMessageBox& shown) {
                      EXPECT_EQ(shown.Window()->Caption(), "Question");
                      EXPECT_EQ(Captions(shown), (std::vector<std::string>{"Yes", "No"}));
                      EXPECT_FALSE(shown.IconShown());
                      if (row.pressed == 0) {
                          shown.Unload();
                      } else {
                          platform::MouseClick(*Button(shown, row.pressed));
                      }
                  });
        EXPECT_EQ(box.YesNo("Go on?", "Question"), row.result);
        EXPECT_EQ(box.Window(), nullptr);
    }
}

// One object shows two boxes in turn; its window is gone after each round and a new one appears in
// the next.
TEST_F(MessageBoxTest, DisplayShowsOKWithoutAnIconEachTimeInANewWindow) {
    ui::frmMessageBox box;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        WhenShown([&] { return &box; },
                  [&](ui::frmMessageBox& shown) {
                      EXPECT_EQ(shown.Window()->Caption(), "Note");
                      EXPECT_EQ(Captions(shown), std::vector<std::string>{"OK"});
                      EXPECT_FALSE(shown.IconShown());
                      EXPECT_FALSE(Icon(shown).Visible());
                      PressEnter(shown);
                  });
        box.Display("Done.", "Note");
        EXPECT_EQ(box.ReturnCode(), modMessageBox::kOK);
        EXPECT_EQ(box.Window(), nullptr);
    }
}

TEST_F(MessageBoxTest, UnloadMessageBoxClosesTheShownBoxWhichReturnsZero) {
    // With no box shown the call must do nothing and must not fail.
    modMessageBox::UnloadMessageBox();  // nothing shown: nothing happens

    // The pointer is set beforehand, so the check after the call shows it restored even when the
    // box is closed by UnloadMessageBox rather than by a button.
    platform::SetMousePointer(MousePointer::ArrowHourglass);
    WhenShown([](ui::frmMessageBox& box) {
        EXPECT_EQ(CurrentMessageBox(), &box);
        modMessageBox::UnloadMessageBox();
        EXPECT_EQ(CurrentMessageBox(), nullptr);
    });
    // Set 3 has Yes, No and Cancel, yet the call returns 0, because no button was pressed.
    EXPECT_EQ(ShowMessageBox(kShortText, 3, "Unload"), 0);
    EXPECT_EQ(platform::GetMousePointer(), MousePointer::ArrowHourglass);
}

TEST_F(MessageBoxTest, EachCallMakesANewBoxAndTheLastShownIsTheCurrentOne) {
    // The inner act is posted from inside the outer one and runs in the loop of the inner
    // ShowMessageBox call; its `which` passes over the outer box, which is still current until the
    // inner call makes its own box.
    WhenShown([](ui::frmMessageBox& outer) {
        WhenShown(
            [&outer] {
                ui::frmMessageBox* box = CurrentMessageBox();
                return box != &outer ? box : nullptr;
            },
            [&outer](ui::frmMessageBox& inner) {
                EXPECT_NE(inner.Window(), outer.Window());
                EXPECT_TRUE(outer.Window()->Visible());
                EXPECT_EQ(inner.Window()->Caption(), "Inner");
                platform::PressKey(*inner.Window(), Key::Escape);
            });
        EXPECT_EQ(ShowMessageBox("Second", 1, "Inner"), modMessageBox::kCancel);
        // The inner call let go of its box; the outer box is still shown.
        EXPECT_EQ(CurrentMessageBox(), nullptr);
        ASSERT_NE(outer.Window(), nullptr);
        EXPECT_EQ(outer.Window()->Caption(), "Outer");
        PressEnter(outer);
    });
    EXPECT_EQ(ShowMessageBox("First", 0, "Outer"), modMessageBox::kOK);
}

TEST_F(MessageBoxTest, AnUnknownButtonSetGetsTheOKButton) {
    // 6, 9 and 15 lie past the sets 0 to 5, 0x20F also asks for a third default button, and -1 has
    // every bit set; each must give a lone OK button that is the default.
    for (const int16_t options : {6, 9, 15, 0x20F, -1}) {
        SCOPED_TRACE(testing::Message() << "options " << options);
        WhenShown([](ui::frmMessageBox& box) {
            EXPECT_EQ(Captions(box), std::vector<std::string>{"OK"});
            EXPECT_EQ(box.DefaultButton(), 1);
            platform::PressKey(*box.Window(), Key::Escape);  // no Cancel button
            platform::DoEvents();
            ASSERT_NE(box.Window(), nullptr);
            PressEnter(box);
        });
        EXPECT_EQ(ShowMessageBox(kShortText, options, "Unknown"), modMessageBox::kOK);
    }
}

TEST_F(MessageBoxTest, APresenterAnswersInsteadOfTheBox) {
    std::vector<std::string> seen;
    // The presenter gets the text, the options and the title, with the executable name already in
    // place when no title was given; its return value becomes ShowMessageBox's, and no box is made
    // meanwhile.
    modMessageBox::SetPresenter(
        [&](const std::string& text, int16_t options, const std::string& title) {
            seen.push_back(title + "|" + text);
            EXPECT_EQ(CurrentMessageBox(), nullptr);
            return static_cast<int16_t>(options + 1);
        });
    EXPECT_EQ(ShowMessageBox("a"), 1);
    EXPECT_EQ(ShowMessageBox("b", 4), 5);
    EXPECT_EQ(ShowMessageBox("c", 2, "Title"), 3);
    // The presenter is cleared before the test ends, so the lambda that refers to the local `seen`
    // is not left in place.
    modMessageBox::SetPresenter(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(kExecutableName) + "|a",
                                              std::string(kExecutableName) + "|b", "Title|c"}));
}
