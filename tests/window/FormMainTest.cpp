// The agent window on the real toolkit: its layout after load, its texts by mode, the hidden
// click, Cancel, Help and the close box, and the picture buttons by the pixels they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "HelpViewerStub.h"
#include "LoopUntil.h"
#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"
#include "host/HostSession.h"
#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/Color.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Input.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolkitForTesting.h"
#include "platform/forms/WindowInfo.h"
#include "platform/system/Events.h"
#include "strings/modStringRes.h"
#include "util/HelpFile.h"
#include "util/HelpFileForTesting.h"
#include "window/AgentProbe.h"
#include "window/AgentWindowLayout.h"
#include "window/FormMain.h"

namespace {

using platform::PixelImage;

// The part of a picture at `place`.
PixelImage Region(const PixelImage& image, const platform::PixelPlace& place) {
    PixelImage part;
    part.width = place.width;
    part.height = place.height;
    for (int y = place.top; y < place.top + place.height; ++y)
        for (int x = place.left; x < place.left + place.width; ++x)
            part.pixels.push_back(image.At(x, y));
    return part;
}

// A place in a picture, in pixels.
struct Point {
    int x = 0, y = 0;
};

using platform::PictureBox;
using window::FormMain;
namespace SystemColor = platform::SystemColor;

constexpr const char* kScreenHint =
    "these tests need the fixed test screen of 1024 x 768 pixels at 15 twips per pixel: run "
    "with QT_QPA_PLATFORM=offscreen:configfile=<source>/tests/fixtures/offscreen-1024x768.json "
    "and QT_ENABLE_HIGHDPI_SCALING=0 (ctest sets both)";

using testing_support::AgentProbe;
using testing_support::kCommonKey;

class FormMainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::WindowsAvailable()) << kScreenHint;
        ASSERT_EQ(platform::TwipsPerPixelX(), 15) << kScreenHint;
        ASSERT_EQ(platform::TwipsPerPixelY(), 15) << kScreenHint;
        ASSERT_EQ(platform::ScreenWidthTwips(), 1024 * 15) << kScreenHint;
        ASSERT_EQ(platform::ScreenHeightTwips(), 768 * 15) << kScreenHint;
        registry.Write(kCommonKey);
        host::RegisterHostClasses({});
        modStringRes::InitStringRes();
        int32_t language = 1033;
        modStringRes::SetResLanguage(language);
        modUtilities::SetProgramHelpFile("");
    }

    void TearDown() override {
        for (auto& form : FormMain::OpenForms()) form->Terminate();
        platform::DoEvents();
        modUtilities::SetProgramHelpFile("");
    }

    std::shared_ptr<FormMain> MakeWindow(bool bMove = true) {
        auto window = FormMain::Create();
        EXPECT_TRUE(window->Initialize(agent, bMove, 1033));
        return window;
    }

    // A window that is shown, whose hidden click has run.
    std::shared_ptr<FormMain> ShownWindow() {
        auto window = MakeWindow();
        window->Show();
        EXPECT_TRUE(testing_support::LoopUntil([this] { return agent->mainThreadEnded; }));
        return window;
    }

    testing_support::RegistrySandbox registry;
    std::shared_ptr<AgentProbe> agent = std::make_shared<AgentProbe>();
};

// ---- the window ---------------------------------------------------------------------------

TEST_F(FormMainTest, TheControlsAreThoseOfTheDesignInItsOrder) {
    auto window = MakeWindow();
    ASSERT_NE(window->Window(), nullptr);
    const platform::Form& form = *window->Window();
    std::vector<std::string> names;
    for (const platform::Control* c : form.Controls()) {
        names.push_back(c->Name() +
                        (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : ""));
    }
    const std::vector<std::string> expected = {
        "lblQuestion", "picButton(0)", "picButton(1)", "lblDirections",  "Line1(0)",
        "Line1(1)",    "cmdCancel",    "cmdHelp",      "cmdAgentThread", "imlIcons"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(form.ScaleWidth(), 6180);
    // The window's client area, as the window system made it: the same on both systems.
    const platform::PixelPlace client = platform::ClientOnScreen(form);
    EXPECT_EQ(client.width, 412);
    EXPECT_EQ(client.height, 261);
    EXPECT_EQ(form.BackColor(), 0x00C0C0C0u);
    EXPECT_EQ(window->PictureButton(0)->Tag(), "Absolute");
    EXPECT_EQ(window->PictureButton(1)->Tag(), "Incremental");
    EXPECT_TRUE(window->CancelButton()->Cancel());
    EXPECT_FALSE(window->AgentThreadButton()->Visible());
    EXPECT_EQ(window->Separator(0)->BorderColor(), SystemColor::ButtonShadow);
    EXPECT_EQ(window->Separator(1)->BorderColor(), SystemColor::Highlight3D);
    EXPECT_NE(window->hWnd(), 0);
    EXPECT_EQ(window->hWnd(), form.hWnd());
}

TEST_F(FormMainTest, LoadPlacesTheButtonsUnderTheSeparatorAndCentresTheWindow) {
    auto window = MakeWindow();
    const platform::Form& form = *window->Window();
    const platform::LineControl& line = *window->Separator(1);
    const platform::CommandButton& help = *window->HelpButton();
    const platform::CommandButton& cancel = *window->CancelButton();

    // The scaling object sized the command buttons for this screen (1024 pixels: 1320 x 864
    // twips, 14 points), and the picture buttons' font.
    EXPECT_EQ(help.Width(), 1320);
    EXPECT_EQ(help.Height(), 864);
    EXPECT_EQ(help.Font().size, 14);
    EXPECT_EQ(window->PictureButton(0)->Font().size, 14);
    EXPECT_EQ(window->PictureButton(1)->Font().size, 14);

    EXPECT_EQ(help.Left(), line.X2() - help.Width());
    EXPECT_EQ(help.Top(), line.Y2() + 120);
    EXPECT_EQ(cancel.Left(), help.Left() - help.Width() - 120);
    EXPECT_EQ(cancel.Top(), help.Top());
    EXPECT_EQ(form.ScaleHeight(), help.Top() + help.Height() + 120);
    EXPECT_EQ(form.ScaleWidth(), 6180) << "the width stays";
    EXPECT_EQ(form.Left(), (platform::ScreenWidthTwips() - form.Width()) / 2);
    EXPECT_EQ(form.Top(), (platform::ScreenHeightTwips() - form.Height()) / 2);
}

// The parts of the shown window sit at the same pixels on every system (AgentWindowLayout.h):
// the buttons' own windows where the window system has them, the separator's lines where the
// picture of the client area shows them.
TEST_F(FormMainTest, ThePartsSitAtTheSamePixelsOnEverySystem) {
    auto window = ShownWindow();
    const platform::Form& form = *window->Window();
    const auto text = [](const platform::PixelPlace& p) {
        return std::to_string(p.left) + "," + std::to_string(p.top) + " " +
               std::to_string(p.width) + "x" + std::to_string(p.height);
    };
    const platform::PixelPlace client = platform::ClientOnScreen(form);
    EXPECT_EQ(client.width, testing_support::kAgentClientWidth);
    EXPECT_EQ(client.height, testing_support::kAgentClientHeight);
    const PixelImage picture = platform::GrabForm(form);
    ASSERT_EQ(picture.width, testing_support::kAgentClientWidth);
    ASSERT_EQ(picture.height, testing_support::kAgentClientHeight);

    for (const testing_support::AgentWindowPart& part : testing_support::kAgentWindowParts) {
        const std::string name = std::string(part.name) +
                                 (part.index >= 0 ? "(" + std::to_string(part.index) + ")" : "");
        SCOPED_TRACE(name);
        const platform::Control* c = form.FindControl(std::string(part.name), part.index);
        ASSERT_NE(c, nullptr);
        if (c->Kind() != platform::ControlKind::Line) {
            EXPECT_EQ(text(platform::WindowPlaceInForm(*c)), text(part.place));
            continue;
        }
        // A line has no window of its own on Win32 (its form draws it): on every system its
        // pixels are the proof. Each pixel of the rectangle has the line's colour, and the line
        // ends there.
        const uint32_t color =
            platform::RgbOf(static_cast<const platform::LineControl*>(c)->BorderColor());
        const platform::PixelPlace& p = part.place;
        int wrong = 0;
        for (int y = p.top; y < p.top + p.height; ++y)
            for (int x = p.left; x < p.left + p.width; ++x)
                if (picture.At(x, y) != color) ++wrong;
        EXPECT_EQ(wrong, 0) << "pixels of " << text(p) << " not in the line's colour";
        EXPECT_NE(picture.At(p.left - 1, p.top), color) << "the line starts further left";
        EXPECT_NE(picture.At(p.left + p.width, p.top), color) << "the line ends further right";
    }
}

TEST_F(FormMainTest, TheModeChoosesCaptionQuestionAndHelpTopic) {
    struct Case {
        bool move;
        const char* caption;
        const char* question;
        int32_t helpContext;
    };
    const Case cases[] = {
        {true, "Record Move", "Which kind of move do you want to record?", 30021},
        {false, "Record Seek", "Which kind of seek move do you want to record?", 30022},
    };
    for (const Case& c : cases) {
        auto window = MakeWindow(c.move);
        EXPECT_EQ(window->Caption(), c.caption);
        EXPECT_EQ(window->Window()->Caption(), c.caption);
        EXPECT_EQ(window->Question(), c.question);
        EXPECT_EQ(window->HelpContext(), c.helpContext);
        EXPECT_EQ(window->Window()->HelpContextID(), c.helpContext);
        EXPECT_EQ(window->Directions(),
                  "Answer each prompt on the machine to record its position. Answer R to "
                  "finish.");
        EXPECT_EQ(window->CancelCaption(), "Cancel");
        EXPECT_EQ(window->HelpCaption(), "Help");
        window->Terminate();
        EXPECT_FALSE(window->Loaded());
    }
}

TEST_F(FormMainTest, AbsoluteIsSelectedAfterLoadWithoutAClick) {
    auto window = MakeWindow();
    EXPECT_TRUE(window->IsAbsolute());
    EXPECT_TRUE(window->Selected(0));
    EXPECT_FALSE(window->Selected(1));
    EXPECT_FALSE(window->PressedLook());
    EXPECT_FALSE(window->MouseCaptured());
    EXPECT_FALSE(window->Visible()) << "loaded hidden";
}

TEST_F(FormMainTest, TheHiddenClickRunsMainThreadOnlyAfterInitializeReturned) {
    bool initializing = true;
    bool ranDuringInitialize = false;
    agent->duringMainThread = [&] { ranDuringInitialize = initializing; };
    auto window = FormMain::Create();
    ASSERT_TRUE(window->Initialize(agent, true, 1033));
    initializing = false;
    EXPECT_EQ(agent->mainThreadCalls, 0);
    ASSERT_TRUE(testing_support::LoopUntil([this] { return agent->mainThreadCalls > 0; }));
    EXPECT_FALSE(ranDuringInitialize);
    platform::DoEvents();
    EXPECT_EQ(agent->mainThreadCalls, 1);
}

TEST_F(FormMainTest, TheCloseBoxDuringAWaitActsAsCancelAndTheWindowStays) {
    std::shared_ptr<FormMain> window;
    bool cancelSeenInLoop = false;
    agent->duringMainThread = [&] {
        // The loop waits for the host; the operator closes the window meanwhile.
        platform::PostToLoop([&] { platform::PressCloseBox(*window->Window()); });
        cancelSeenInLoop = testing_support::LoopUntil([this] { return agent->cancel; });
    };
    window = MakeWindow();
    window->Show();
    ASSERT_TRUE(testing_support::LoopUntil([this] { return agent->mainThreadEnded; }));
    EXPECT_TRUE(cancelSeenInLoop);
    EXPECT_TRUE(window->Loaded());
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(FormMain::OpenForms().size(), 1u);
}

TEST_F(FormMainTest, ClosingByCodeIsNotRefused) {
    auto window = MakeWindow();
    EXPECT_FALSE(window->QueryUnload(window::UnloadMode::Code));
    EXPECT_FALSE(agent->cancel);
}

TEST_F(FormMainTest, CancelAndEscSetTheAgentsCancel) {
    auto window = ShownWindow();
    platform::MouseClick(*window->CancelButton());
    EXPECT_TRUE(agent->cancel);
    agent->cancel = false;
    platform::PressKey(*window->Window(), platform::Key::Escape);
    EXPECT_TRUE(agent->cancel);
}

// The prompt on the machine tells the operator to press Enter; an Enter or a Space that goes
// to the agent window just shown must not end the recording. Only Cancel, Esc and the close
// box do that.
TEST_F(FormMainTest, EnterOrSpaceOnTheWindowJustShownDoesNotCancel) {
    for (const platform::Key key : {platform::Key::Enter, platform::Key::Space}) {
        SCOPED_TRACE(key == platform::Key::Enter ? "Enter" : "Space");
        agent = std::make_shared<AgentProbe>();
        auto window = ShownWindow();
        ASSERT_TRUE(window->Visible());
        platform::PressKey(*window->Window(), key);
        platform::DoEvents();
        EXPECT_FALSE(agent->cancel) << "the key pressed the window's Cancel button";
        window->Terminate();
        platform::DoEvents();
    }
}

// After the first point the picture buttons are disabled while one of them has the focus. The
// operator goes on answering the machine's prompt with Enter: the focus must not have moved to
// Cancel on its own, so that Enter or Space ends the recording.
TEST_F(FormMainTest, EnterOrSpaceAfterThePictureButtonsAreDisabledDoesNotCancel) {
    for (const int focused : {0, 1}) {
        for (const platform::Key key : {platform::Key::Enter, platform::Key::Space}) {
            SCOPED_TRACE(testing::Message() << (key == platform::Key::Enter ? "Enter" : "Space")
                                            << ", focus on picButton(" << focused << ")");
            agent = std::make_shared<AgentProbe>();
            auto window = ShownWindow();
            ASSERT_TRUE(window->Visible());
            window->PictureButton(focused)->SetFocus();
            window->DisableButtons();
            platform::PressKey(*window->Window(), key);
            platform::DoEvents();
            EXPECT_FALSE(agent->cancel) << "the key pressed the window's Cancel button";
            window->Terminate();
            platform::DoEvents();
        }
    }
}

TEST_F(FormMainTest, HelpOpensTheHelpFileAtTheModesTopic) {
    testing_support::TempFolder install;
    testing_support::HelpViewerStub viewer;
    registry.Write(kCommonKey +
                   "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Pelmara\\Settings]\n"
                   "\"InstallDirectory\"=\"" +
                   install.Path() + "\"\n");
    const std::string file = install.File("Bin/ENUOV.chm");
    auto window = MakeWindow(false);
    ASSERT_TRUE(window->HelpAvailable());
    platform::MouseClick(*window->HelpButton());
    // F1 in the window asks for the same topic.
    platform::PressKey(*window->Window(), platform::Key::F1);
    const auto calls = viewer.WaitForCalls(2);
    ASSERT_EQ(calls.size(), 2u);
    // The file as the system writes its paths (Windows: with backslashes).
    std::string shown = file;
    std::replace(shown.begin(), shown.end(), '/',
                 static_cast<char>(std::filesystem::path::preferred_separator));
    for (const auto& call : calls)
        EXPECT_EQ(call.second, (std::vector<std::string>{"context", shown, "30022"}));
}

TEST_F(FormMainTest, WithoutAHelpFileHelpStaysEnabledAndDoesNothing) {
    auto window = MakeWindow();
    EXPECT_FALSE(window->HelpAvailable());
    EXPECT_TRUE(window->HelpButton()->Enabled());
    platform::MouseClick(*window->HelpButton());
    EXPECT_TRUE(modUtilities::ProgramHelpFile().empty());
    EXPECT_FALSE(agent->cancel);
}

// A disabled window takes no input at all, as on Windows: its close box (pressed, or closed by
// the window system), Esc, Enter on the focused Cancel and clicks leave the agent's Cancel
// alone. Enabled again, the close box acts as Cancel once more.
TEST_F(FormMainTest, PostDisableAndPostEnableSwitchTheWholeWindow) {
    auto window = ShownWindow();
    platform::Form& form = *window->Window();
    struct Input {
        const char* name;
        std::function<void()> give;
    };
    const Input inputs[] = {
        {"the close box", [&] { platform::PressCloseBox(form); }},
        {"a close from the window system", [&] { platform::CloseFromWindowSystem(form); }},
        {"Esc", [&] { platform::PressKey(form, platform::Key::Escape); }},
        {"Enter on Cancel",
         [&] {
             window->CancelButton()->SetFocus();
             platform::PressKey(form, platform::Key::Enter);
         }},
        {"a click on Cancel", [&] { platform::MouseClick(*window->CancelButton()); }},
        {"a click on Incremental", [&] { platform::MouseClick(*window->PictureButton(1)); }},
    };
    EXPECT_TRUE(window->Enabled());
    window->PostDisable();
    EXPECT_FALSE(window->Enabled());
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        agent->cancel = false;
        input.give();
        platform::DoEvents();
        EXPECT_FALSE(agent->cancel);
        EXPECT_TRUE(window->Selected(0)) << "the click selected Incremental";
        EXPECT_TRUE(window->Visible());
    }

    window->PostEnable();
    EXPECT_TRUE(window->Enabled());
    for (const Input& close : {inputs[0], inputs[1]}) {
        SCOPED_TRACE(close.name);
        agent->cancel = false;
        close.give();
        platform::DoEvents();
        EXPECT_TRUE(agent->cancel);
        EXPECT_TRUE(window->Visible());
    }
}

// Disabling the window does not redraw Cancel and Help grey: a window disabled as a whole
// keeps the looks of its controls.
TEST_F(FormMainTest, PostDisableKeepsTheLooksOfCancelAndHelp) {
    auto window = ShownWindow();
    const platform::Form& form = *window->Window();
    const PixelImage before = platform::GrabForm(form);
    window->PostDisable();
    const PixelImage after = platform::GrabForm(form);
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    for (const platform::CommandButton* button : {window->CancelButton(), window->HelpButton()}) {
        SCOPED_TRACE(button->Name());
        const platform::PixelPlace place = platform::WindowPlaceInForm(*button);
        ASSERT_GT(place.width, 0);
        ASSERT_GT(place.height, 0);
        EXPECT_TRUE(Region(before, place) == Region(after, place))
            << "the button is drawn differently in the disabled window";
    }
}

TEST_F(FormMainTest, TerminateUnloadsTheWindowAndLetsGoOfTheAgent) {
    auto window = MakeWindow();
    std::weak_ptr<AgentProbe> weakAgent = agent;
    agent.reset();
    window->Terminate();
    EXPECT_FALSE(window->Loaded());
    EXPECT_EQ(window->hWnd(), 0);
    EXPECT_TRUE(FormMain::OpenForms().empty());
    EXPECT_TRUE(weakAgent.expired());
    // The hidden click that was posted finds no window any more.
    platform::DoEvents();
}

TEST_F(FormMainTest, TerminateFromInsideTheHiddenClickEndsTheWindow) {
    std::shared_ptr<FormMain> window = MakeWindow();
    std::weak_ptr<FormMain> weakWindow = window;
    agent->duringMainThread = [&] {
        // The host ends the agent while its loop runs; the agent drops its window.
        window->Terminate();
        window.reset();
    };
    ASSERT_TRUE(testing_support::LoopUntil([this] { return agent->mainThreadEnded; }));
    platform::DoEvents();
    EXPECT_TRUE(weakWindow.expired());
    EXPECT_TRUE(FormMain::OpenForms().empty());
}

// ---- the picture buttons, by their pixels -------------------------------------------------

// Pixels of one box in a picture of the form's client area.
class BoxPixels {
  public:
    BoxPixels(const PixelImage& image, const PictureBox& box)
        : m_Image(image),
          m_Left(static_cast<int>(std::lround(box.Left() / 15))),
          m_Top(static_cast<int>(std::lround(box.Top() / 15))) {}
    // The colour as 0x00RRGGBB, eight bits a channel as the screen shows it.
    uint32_t At(int x, int y) const { return m_Image.At(m_Left + x, m_Top + y); }

  private:
    PixelImage m_Image;
    int m_Left, m_Top;
};

uint32_t Resolved(platform::Color c) {
    return platform::RgbOf(c);
}

// The check mark's own pixels: those of the "Check" picture that are not the mask colour.
struct MarkPixel {
    int x, y;
    uint32_t color;
};
std::vector<MarkPixel> CheckMark() {
    const platform::Pixels check = platform::BuiltInPixels(platform::BuiltInImage::Check);
    std::vector<MarkPixel> mark;
    for (int y = 0; y < check.height; ++y) {
        for (int x = 0; x < check.width; ++x) {
            const uint32_t c = check.At(x, y) & 0x00FFFFFFu;
            if (c != platform::Rgb(128, 0, 128)) mark.push_back({x, y, c});
        }
    }
    return mark;
}

// Where the image of the box lies, in pixels of the box: two pixels from the left edge,
// centred vertically in whole twips; one pixel further right and down when pressed.
Point ImageOrigin(const PictureBox& box, bool pressed) {
    const int yTwips = static_cast<int>(box.Height() - 15 * 32) / 2;
    return {2 + (pressed ? 1 : 0), yTwips / 15 + (pressed ? 1 : 0)};
}

// How many pixels of the box's caption area, right of the image and inside the edges, have
// the colour.
int CountInCaptionArea(const BoxPixels& pixels, const PictureBox& box, uint32_t color) {
    int count = 0;
    const int width = static_cast<int>(box.Width() / 15);
    const int height = static_cast<int>(box.Height() / 15);
    for (int y = 3; y < height - 4; ++y) {
        for (int x = 37; x < width - 6; ++x) {
            if (pixels.At(x, y) == color) ++count;
        }
    }
    return count;
}

bool MarkShownAt(const BoxPixels& pixels, Point origin, const std::vector<MarkPixel>& mark) {
    for (const MarkPixel& p : mark) {
        if (pixels.At(origin.x + p.x, origin.y + p.y) != p.color) return false;
    }
    return true;
}

bool NoMarkAt(const BoxPixels& pixels, Point origin, const std::vector<MarkPixel>& mark) {
    for (const MarkPixel& p : mark) {
        if (pixels.At(origin.x + p.x, origin.y + p.y) == p.color) return false;
    }
    return true;
}

class PictureButtonTest : public FormMainTest {
  protected:
    void SetUp() override {
        FormMainTest::SetUp();
        if (HasFatalFailure()) return;
        mark = CheckMark();
        window = ShownWindow();
        ASSERT_TRUE(window->Visible());
        face = Resolved(SystemColor::ButtonFace);
    }

    // For the tests that look for the check mark.
    void RequireMark() const {
        ASSERT_FALSE(mark.empty()) << "the Check picture has no mark to look for";
    }
    BoxPixels Pixels(int index) const {
        return BoxPixels(platform::GrabForm(*window->Window()), *window->PictureButton(index));
    }
    PictureBox& Box(int index) const { return *window->PictureButton(index); }

    std::shared_ptr<FormMain> window;
    std::vector<MarkPixel> mark;
    uint32_t face = 0;
};

TEST_F(PictureButtonTest, OnlyTheSelectedBoxShowsTheCheckMark) {
    RequireMark();
    if (HasFatalFailure()) return;
    for (int selected : {0, 1}) {
        if (selected == 1) platform::MouseClick(Box(1));
        ASSERT_TRUE(window->Selected(selected));
        for (int i : {0, 1}) {
            const BoxPixels pixels = Pixels(i);
            const Point origin = ImageOrigin(Box(i), false);
            if (i == selected) {
                EXPECT_TRUE(MarkShownAt(pixels, origin, mark)) << "box " << i;
            } else {
                EXPECT_TRUE(NoMarkAt(pixels, origin, mark)) << "box " << i;
            }
        }
    }
    EXPECT_FALSE(window->IsAbsolute());
}

TEST_F(PictureButtonTest, RaisedAndSunkenEdgesHaveTheirColours) {
    const uint32_t highlight = Resolved(SystemColor::Highlight3D);
    const uint32_t light = Resolved(SystemColor::Light3D);
    const uint32_t dark = Resolved(SystemColor::DarkShadow3D);
    const uint32_t shadow = Resolved(SystemColor::ButtonShadow);
    ASSERT_NE(highlight, dark);
    ASSERT_NE(light, shadow);
    ASSERT_NE(shadow, face);

    // Right edge lines: W = 2400 - 30 twips, so the dark one is pixel column 157 and the
    // button shadow column 156.
    struct Probe {
        int x, y;
        uint32_t raised, sunken;
    };
    const Probe probes[] = {
        {5, 0, highlight, dark},                            // top edge
        {0, 5, highlight, dark},                            // left edge
        {5, 1, light, shadow},                              // inner top edge
        {1, 5, light, shadow},                              // inner left edge
        {157, 5, dark, highlight}, {156, 5, shadow, face},  // no inner right edge when sunken
    };
    for (int i : {0, 1}) {
        const BoxPixels raised = Pixels(i);
        platform::MousePress(Box(i), 600, 500);
        ASSERT_TRUE(window->PressedLook());
        const BoxPixels sunken = Pixels(i);
        platform::MouseRelease(Box(i), 600, 500);
        for (const Probe& p : probes) {
            EXPECT_EQ(raised.At(p.x, p.y), p.raised) << "box " << i << " at " << p.x << "," << p.y;
            EXPECT_EQ(sunken.At(p.x, p.y), p.sunken) << "box " << i << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(PictureButtonTest, PressedImageAndCaptionMoveOnePixelRightAndDown) {
    const BoxPixels raised = Pixels(0);
    platform::MousePress(Box(0), 600, 500);
    const BoxPixels sunken = Pixels(0);
    platform::MouseRelease(Box(0), 600, 500);

    EXPECT_TRUE(MarkShownAt(raised, ImageOrigin(Box(0), false), mark));
    EXPECT_TRUE(MarkShownAt(sunken, ImageOrigin(Box(0), true), mark));

    // The caption area of the raised box, moved by one pixel, is the sunken box's.
    int captionPixels = 0;
    int moved = 0;
    for (int y = 3; y < 58; ++y) {
        for (int x = 37; x < 150; ++x) {
            if (raised.At(x, y) != face) ++captionPixels;
            if (raised.At(x, y) != sunken.At(x + 1, y + 1)) ++moved;
        }
    }
    EXPECT_GT(captionPixels, 0) << "no caption drawn";
    EXPECT_EQ(moved, 0);
}

TEST_F(PictureButtonTest, DisabledBoxesDrawGreyCaptionsAndTakeNoMouse) {
    const uint32_t text = Resolved(SystemColor::ButtonText);
    const uint32_t grey = Resolved(SystemColor::GrayText);
    ASSERT_NE(text, grey);
    ASSERT_NE(text, face);
    ASSERT_NE(grey, face);
    for (int i : {0, 1}) {
        const BoxPixels enabled = Pixels(i);
        EXPECT_GT(CountInCaptionArea(enabled, Box(i), text), 0) << "box " << i;
    }

    window->DisableButtons();
    EXPECT_FALSE(window->ButtonEnabled(0));
    EXPECT_FALSE(window->ButtonEnabled(1));
    for (int i : {0, 1}) {
        const BoxPixels disabled = Pixels(i);
        EXPECT_GT(CountInCaptionArea(disabled, Box(i), grey), 0) << "box " << i;
        EXPECT_EQ(CountInCaptionArea(disabled, Box(i), text), 0) << "box " << i;
    }

    // The selection is frozen.
    platform::MousePress(Box(1), 600, 500);
    EXPECT_FALSE(window->PressedLook());
    EXPECT_FALSE(window->MouseCaptured());
    platform::MouseRelease(Box(1), 600, 500);
    window->picButton_Click(1);
    EXPECT_TRUE(window->Selected(0));
    EXPECT_TRUE(window->IsAbsolute());
}

TEST_F(PictureButtonTest, AnEmptyTagShowsOnlyTheImage) {
    RequireMark();
    if (HasFatalFailure()) return;
    Box(0).SetTag("");
    Box(0).Refresh();
    const BoxPixels pixels = Pixels(0);
    EXPECT_TRUE(MarkShownAt(pixels, ImageOrigin(Box(0), false), mark));
    int other = 0;
    const int height = static_cast<int>(Box(0).Height() / 15);
    for (int y = 3; y < height - 4; ++y) {
        for (int x = 37; x < 150; ++x) {
            if (pixels.At(x, y) != face) ++other;
        }
    }
    EXPECT_EQ(other, 0);
}

// Press, leave, re-enter and release, step by step: the look follows the pointer while the
// button is held, and only a release inside selects.
TEST_F(PictureButtonTest, PressLeaveReenterReleaseFollowsThePointer) {
    enum class Act { Press, Move, Release };
    struct Step {
        Act act;
        double x, y;
        bool pressed, captured, incremental;
    };
    // picButton(1) is 2400 x 1005 twips; its edge counts as outside.
    const std::vector<Step> rounds[] = {
        {
            {Act::Press, 1200, 500, true, true, false},
            {Act::Move, 2500, 500, false, true, false},
            {Act::Move, 0, 500, false, true, false},
            {Act::Move, 1200, 1005, false, true, false},
            {Act::Move, 1200, 500, true, true, false},
            {Act::Release, 1200, 500, false, false, true},
        },
        // Released outside: nothing is selected.
        {
            {Act::Press, 1200, 500, true, true, false},
            {Act::Move, 1200, -300, false, true, false},
            {Act::Release, 1200, -300, false, false, false},
        },
    };
    const uint32_t highlight = Resolved(SystemColor::Highlight3D);
    const uint32_t dark = Resolved(SystemColor::DarkShadow3D);
    for (const auto& steps : rounds) {
        platform::MouseClick(Box(0));
        ASSERT_TRUE(window->IsAbsolute());
        int n = 0;
        for (const Step& s : steps) {
            ++n;
            switch (s.act) {
                case Act::Press:
                    platform::MousePress(Box(1), s.x, s.y);
                    break;
                case Act::Move:
                    platform::MouseMoveTo(Box(1), s.x, s.y);
                    break;
                case Act::Release:
                    platform::MouseRelease(Box(1), s.x, s.y);
                    break;
            }
            EXPECT_EQ(window->PressedLook(), s.pressed) << "step " << n;
            EXPECT_EQ(window->MouseCaptured(), s.captured) << "step " << n;
            EXPECT_EQ(window->Selected(1), s.incremental) << "step " << n;
            EXPECT_EQ(window->IsAbsolute(), !s.incremental) << "step " << n;
            EXPECT_EQ(Pixels(1).At(0, 5), s.pressed ? dark : highlight) << "step " << n;
        }
    }
}

TEST_F(PictureButtonTest, ClickingTheSelectedBoxKeepsItAndDrawsBothRaised) {
    RequireMark();
    if (HasFatalFailure()) return;
    const uint32_t highlight = Resolved(SystemColor::Highlight3D);
    platform::MouseClick(Box(0));
    EXPECT_TRUE(window->Selected(0));
    EXPECT_FALSE(window->Selected(1));
    EXPECT_TRUE(window->IsAbsolute());
    EXPECT_FALSE(window->PressedLook());
    for (int i : {0, 1}) EXPECT_EQ(Pixels(i).At(0, 5), highlight) << "box " << i;
    EXPECT_TRUE(MarkShownAt(Pixels(0), ImageOrigin(Box(0), false), mark));
}

}  // namespace
