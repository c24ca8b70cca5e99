// The windows of this process driven through the UI-automation object, on real forms shown
// offscreen: what it lists, the input it sends, the pictures it takes and the forms it reports.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "LoopUntil.h"
#include "RegistrySandbox.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/VariantArray.h"
#include "platform/PngTestSupport.h"
#include "platform/forms/Base64.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/system/Events.h"
#include "strings/modStringRes.h"
#include "ui/UiAutomation.h"
#include "ui/modMessageBox.h"
#include "ui/modMessageBoxForTesting.h"

using automation::Args;
using automation::Variant;
using testing_support::ErrorOf;

namespace {

namespace wc = ui::window_column;
namespace cc = ui::control_column;

// An observer of shown forms: records each report and runs `react` on it.
class ShownObserver : public automation::Dispatch {
  public:
    // One call of WindowShown: the form's handle, its name and its caption.
    struct Report {
        int32_t hWnd;
        std::string name;
        std::string caption;
    };
    std::vector<Report> reports;
    // Optional; when set, runs inside the WindowShown call, so whatever it does happens while the
    // automation object is still reporting.
    std::function<void(const Report&)> react;

    // Accepts only WindowShown, with exactly three arguments read as handle, name and caption; any
    // other member raises member-not-supported, and a wrong count raises through CheckArgCount.
    Variant invoke(std::string_view member, automation::Kind, Args& args) override {
        if (!automation::NamesEqual(member, "WindowShown")) automation::RaiseMemberNotSupported();
        automation::CheckArgCount(args, 3);
        reports.push_back({automation::CLng(args.at(0)), automation::CStr(args.at(1)),
                           automation::CStr(args.at(2))});
        if (react) react(reports.back());
        return {};
    }
};

class UiAutomationTest : public ::testing::Test {
  protected:
    // These tests need a window system, and they count forms in the process, so any form left open
    // by an earlier test would spoil the lists.
    void SetUp() override {
        ASSERT_TRUE(platform::WindowsAvailable())
            << "the UI-automation tests show windows: run them with QT_QPA_PLATFORM=offscreen "
               "or on a display";
        ASSERT_TRUE(platform::Form::OpenForms().empty()) << "a form of an earlier test is left";
    }
    void TearDown() override {
        // Clears the observer with an empty object reference, so nothing reports into a fixture
        // that is being torn down.
        Call("Watch", {Variant(automation::ObjectRef())});
        m_Form.reset();
        // Let the windows of this test go before the next one starts.
        platform::DoEvents();
    }

    // A form of 3000 x 1500 twips with a label, two buttons (one in a control array, one
    // disabled) and a picture box.
    platform::Form& MakeForm() {
        // Replaces any earlier form of the test; the caller gets a reference into m_Form, which
        // stays valid until TearDown resets it.
        m_Form = std::make_unique<platform::Form>("frmProbe", 3000, 1500);
        m_Form->SetCaption("Probe");
        auto& label = m_Form->AddLabel("lblText");
        label.SetCaption("Hello");
        label.Move(90, 60, 1500, 300);
        auto& go = m_Form->AddCommandButton("cmdGo", 1);
        go.SetCaption("Go");
        go.Move(150, 450, 1200, 375);
        go.onClick = [this] { ++m_lClicks; };
        auto& off = m_Form->AddCommandButton("cmdOff");
        off.SetCaption("Off");
        off.Move(1500, 450, 1200, 375);
        off.SetEnabled(false);
        off.onClick = [this] { ++m_lClicks; };
        auto& picture = m_Form->AddPictureBox("picBox");
        picture.Move(150, 900, 600, 450);
        // Hidden, so the Controls list shows it as not visible.
        picture.SetVisible(false);
        return *m_Form;
    }

    // Calls a member by name through the same dispatch path a script would use; args is taken by
    // value because CallMethod may change the argument list.
    Variant Call(const std::string& member, Args args) {
        return automation::CallMethod(m_Ui, member, args);
    }

    // A fresh automation object per test, since gtest builds a new fixture for each test.
    automation::ObjectRef m_Ui = std::make_shared<ui::UiAutomation>();
    std::unique_ptr<platform::Form> m_Form;
    // Counts clicks of both buttons, so a click that reached the disabled one would show too.
    int m_lClicks = 0;
    testing_support::RegistrySandbox m_Registry;
};

// The row of `rows` whose handle column holds `hWnd`; -1 when none does.
int32_t RowOf(const automation::VariantArray& rows, int32_t hWnd) {
    // Reads the handle from column 0 of each row, from LBound to UBound of the first dimension; an
    // empty list, with UBound below LBound, returns -1.
    for (int32_t r = rows.LBound(1); r <= rows.UBound(1); ++r)
        if (automation::CLng(rows.At(r, 0)) == hWnd) return r;
    return -1;
}

TEST_F(UiAutomationTest, MembersAreListed) {
    // The member names and the order in which they are listed.
    EXPECT_EQ(m_Ui->MemberNames(),
              (std::vector<std::string>{"Windows", "Controls", "Click", "PressKey", "PressCloseBox",
                                        "Grab", "Watch"}));
}

TEST_F(UiAutomationTest, NoFormsAndNoControlsAreEmptyListsWithTheirColumns) {
    // With no forms the result is still a two-dimensional array with zero rows (UBound -1 in
    // dimension 1) and all its columns (0 to Count - 1 in dimension 2).
    const Variant none = Call("Windows", {});
    ASSERT_EQ(none.Type(), automation::VarType::Array);
    EXPECT_EQ(none.AsArray().Dimensions(), 2);
    EXPECT_EQ(none.AsArray().LBound(1), 0);
    EXPECT_EQ(none.AsArray().UBound(1), -1);
    EXPECT_EQ(none.AsArray().LBound(2), 0);
    EXPECT_EQ(none.AsArray().UBound(2), wc::Count - 1);

    platform::Form bare("frmBare", 1500, 900);
    const Variant controls = Call("Controls", {bare.hWnd()});
    ASSERT_EQ(controls.Type(), automation::VarType::Array);
    EXPECT_EQ(controls.AsArray().UBound(1), -1);
    EXPECT_EQ(controls.AsArray().UBound(2), cc::Count - 1);
}

TEST_F(UiAutomationTest, WindowsListTheFormsOldestFirst) {
    platform::Form& form = MakeForm();
    form.Move(1500, 750, form.Width(), form.Height());
    // Created after form but never shown, and form is shown only after it exists, so the order
    // tested is the order of creation, not of showing.
    platform::Form later("frmLater", 1500, 900);
    form.Show();

    const Variant v = Call("Windows", {});
    const automation::VariantArray& rows = v.AsArray();
    ASSERT_EQ(rows.UBound(1), 1);
    EXPECT_EQ(rows.UBound(2), wc::Count - 1);
    EXPECT_EQ(RowOf(rows, form.hWnd()), 0);
    EXPECT_EQ(RowOf(rows, later.hWnd()), 1);
    EXPECT_EQ(automation::CStr(rows.At(0, wc::Name)), "frmProbe");
    EXPECT_EQ(automation::CStr(rows.At(0, wc::Caption)), "Probe");
    EXPECT_TRUE(automation::CBool(rows.At(0, wc::Visible)));
    EXPECT_FALSE(automation::CBool(rows.At(1, wc::Visible)));
    EXPECT_EQ(automation::CStr(rows.At(1, wc::Name)), "frmLater");
    // 1500 and 750 twips at 15 twips per pixel; the frame is wider and taller than the
    // client area of 200 x 100 pixels.
    EXPECT_EQ(automation::CLng(rows.At(0, wc::Left)), 100);
    EXPECT_EQ(automation::CLng(rows.At(0, wc::Top)), 50);
    EXPECT_GT(automation::CLng(rows.At(0, wc::Width)), 200);
    EXPECT_GT(automation::CLng(rows.At(0, wc::Height)), 100);
}

// One row per control in the order they were added: label, the arrayed cmdGo with index 1, cmdOff
// with index -1 as it is in no array, then the hidden picture box. Places are the twips of
// MakeForm divided by 15, e.g. the label's 1500 x 300 gives 100 x 20.
TEST_F(UiAutomationTest, ControlsListEachControlInTheFormsOrder) {
    platform::Form& form = MakeForm();
    const Variant v = Call("Controls", {form.hWnd()});
    const automation::VariantArray& rows = v.AsArray();
    ASSERT_EQ(rows.UBound(1), 3);
    ASSERT_EQ(rows.UBound(2), cc::Count - 1);

    struct Row {
        std::string name;
        int32_t index;
        std::string kind;
        std::string caption;
        bool enabled, visible;
        int32_t left, top, width, height;
    };
    // Places at 15 twips per pixel.
    const std::vector<Row> expected = {
        {"lblText", -1, "Label", "Hello", true, true, 6, 4, 100, 20},
        {"cmdGo", 1, "CommandButton", "Go", true, true, 10, 30, 80, 25},
        {"cmdOff", -1, "CommandButton", "Off", false, true, 100, 30, 80, 25},
        {"picBox", -1, "PictureBox", "", true, false, 10, 60, 40, 30},
    };
    for (int32_t r = 0; r < static_cast<int32_t>(expected.size()); ++r) {
        const Row& e = expected[static_cast<std::size_t>(r)];
        SCOPED_TRACE(e.name);
        const platform::Control* c = form.FindControl(e.name, static_cast<int16_t>(e.index));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(automation::CLng(rows.At(r, cc::Handle)), c->hWnd());
        EXPECT_EQ(automation::CStr(rows.At(r, cc::Name)), e.name);
        EXPECT_EQ(automation::CLng(rows.At(r, cc::Index)), e.index);
        EXPECT_EQ(automation::CStr(rows.At(r, cc::Kind)), e.kind);
        EXPECT_EQ(automation::CStr(rows.At(r, cc::Caption)), e.caption);
        EXPECT_EQ(automation::CBool(rows.At(r, cc::Enabled)), e.enabled);
        EXPECT_EQ(automation::CBool(rows.At(r, cc::Visible)), e.visible);
        EXPECT_EQ(automation::CLng(rows.At(r, cc::Left)), e.left);
        EXPECT_EQ(automation::CLng(rows.At(r, cc::Top)), e.top);
        EXPECT_EQ(automation::CLng(rows.At(r, cc::Width)), e.width);
        EXPECT_EQ(automation::CLng(rows.At(r, cc::Height)), e.height);
    }
    // A label has no window of its own; the buttons and the picture box do.
    EXPECT_EQ(automation::CLng(rows.At(0, cc::Handle)), 0);
    EXPECT_NE(automation::CLng(rows.At(1, cc::Handle)), 0);
}

TEST_F(UiAutomationTest, ClickPressesAndReleasesTheMouseOnTheControl) {
    platform::Form& form = MakeForm();
    form.Show();
    // The handler has run by the time Click returns, so the check needs no loop.
    Call("Click", {form.FindControl("cmdGo", 1)->hWnd()});
    EXPECT_EQ(m_lClicks, 1) << "the button's click handler runs";
    // A disabled button takes no mouse input, as for a person.
    Call("Click", {form.FindControl("cmdOff")->hWnd()});
    EXPECT_EQ(m_lClicks, 1);
}

TEST_F(UiAutomationTest, PressCloseBoxAsksTheFormAndClosesIt) {
    platform::Form& form = MakeForm();
    std::vector<platform::UnloadReason> asked;
    bool closed = false;
    // Returning false lets the unload go on; the vector shows the form was asked once, with the
    // close-box reason.
    form.onQueryUnload = [&](platform::UnloadReason reason) {
        asked.push_back(reason);
        return false;
    };
    form.onClosed = [&] { closed = true; };
    form.Show();
    Call("PressCloseBox", {form.hWnd()});
    EXPECT_EQ(asked, std::vector<platform::UnloadReason>{platform::UnloadReason::CloseBox});
    // Closing finishes from the event loop, so the test waits for onClosed rather than checking it
    // at once.
    EXPECT_TRUE(testing_support::LoopUntil([&] { return closed; }));
}

// The picture is the client area only: 3000 x 1500 twips at 15 twips per pixel gives 200 x 100
// pixels, with no frame.
TEST_F(UiAutomationTest, GrabIsAPngOfTheClientArea) {
    platform::Form& form = MakeForm();
    form.Show();
    const Variant text = Call("Grab", {form.hWnd()});
    ASSERT_EQ(text.Type(), automation::VarType::String);
    const std::optional<std::string> png = platform::DecodeBase64(text.AsString());
    ASSERT_TRUE(png.has_value()) << "the picture is base64";
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string problem;
    const std::optional<png_test::Png> picture = png_test::ReadPng(*png, &problem);
    ASSERT_TRUE(picture.has_value()) << problem;
    EXPECT_EQ(picture->pixels.width, 200);
    EXPECT_EQ(picture->pixels.height, 100);
}

// Reports are delivered from the loop after Show has returned, once per form, even when it is
// hidden and shown again. Clearing the observer with an empty reference drops every report still
// pending, including that of a form already shown.
TEST_F(UiAutomationTest, WatchReportsEachFormOnceAfterItsShowHasReturned) {
    const auto observer = std::make_shared<ShownObserver>();
    Call("Watch", {Variant(std::static_pointer_cast<automation::Dispatch>(observer))});
    platform::Form& form = MakeForm();
    form.Show();
    EXPECT_TRUE(observer->reports.empty()) << "reported inside Show";
    ASSERT_TRUE(testing_support::LoopUntil([&] { return !observer->reports.empty(); }));
    EXPECT_EQ(observer->reports.front().hWnd, form.hWnd());
    EXPECT_EQ(observer->reports.front().name, "frmProbe");
    EXPECT_EQ(observer->reports.front().caption, "Probe");

    // Shown again: no second report. A second form: its own report.
    form.Hide();
    form.Show();
    platform::Form other("frmOther", 1500, 900);
    other.Show();
    ASSERT_TRUE(testing_support::LoopUntil([&] { return observer->reports.size() >= 2; }));
    // Pumps the remaining events, so a duplicate report for the reshown form would appear before
    // the size is checked.
    platform::DoEvents();
    ASSERT_EQ(observer->reports.size(), 2u);
    EXPECT_EQ(observer->reports.back().name, "frmOther");

    // Nothing stops the reports, also of a form shown before it but not yet reported.
    platform::Form third("frmThird", 1500, 900);
    third.Show();
    Call("Watch", {Variant(automation::ObjectRef())});
    platform::Form fourth("frmFourth", 1500, 900);
    fourth.Show();
    platform::DoEvents();
    EXPECT_EQ(observer->reports.size(), 2u);
}

TEST_F(UiAutomationTest, EnterFromTheObserverAnswersAMessageBoxThatWaits) {
    modMessageBox::SetPresenter(nullptr);
    modStringRes::InitStringRes();
    int32_t language = 1033;
    modStringRes::SetResLanguage(language);

    const auto observer = std::make_shared<ShownObserver>();
    std::string message;
    // Runs inside the report: reads the message label's caption through Controls, then sends Enter
    // to the box while ShowMessageBox is still waiting for an answer.
    observer->react = [&](const ShownObserver::Report& report) {
        const Variant v = Call("Controls", {report.hWnd});
        const automation::VariantArray& rows = v.AsArray();
        for (int32_t r = 0; r <= rows.UBound(1); ++r)
            if (automation::CStr(rows.At(r, cc::Name)) == "lblMsg")
                message = automation::CStr(rows.At(r, cc::Caption));
        Call("PressKey", {report.hWnd, "Enter"});
    };
    Call("Watch", {Variant(std::static_pointer_cast<automation::Dispatch>(observer))});
    // The second button is the default one: Enter presses Cancel.
    const int16_t answer =
        modMessageBox::ShowMessageBox("Store the point?",
                                      modMessageBox::MessageBoxOptions::OKCancel |
                                          modMessageBox::MessageBoxOptions::DefaultButton2,
                                      "Teach");
    // Closed before the checks, so a failed expectation does not leave the string resources open.
    modStringRes::CloseStringRes();
    EXPECT_EQ(answer, modMessageBox::kCancel);
    ASSERT_EQ(observer->reports.size(), 1u);
    EXPECT_EQ(observer->reports.front().name, "frmMessageBox");
    EXPECT_EQ(observer->reports.front().caption, "Teach");
    EXPECT_EQ(message, "Store the point?");
}

TEST_F(UiAutomationTest, BadHandlesKeysAndArgumentsRaiseErrors) {
    platform::Form& form = MakeForm();
    form.Show();
    const int32_t formHandle = form.hWnd();
    const int32_t button = form.FindControl("cmdGo", 1)->hWnd();
    // A handle chosen to name no window of the process.
    const int32_t nowhere = 0x7FFFFFF0;
    const auto observer = std::make_shared<ShownObserver>();

    struct Case {
        const char* member;
        Args args;
        int32_t error;
    };
    // Unknown handles, a button passed where a form is wanted and a form where a control is
    // wanted, handle 0, key names that are not known, wrong argument types, wrong argument counts
    // and an unknown member each give their own error number.
    const std::vector<Case> cases = {
        {"Controls", {nowhere}, automation::err::InvalidProcedureCall},
        {"Controls", {button}, automation::err::InvalidProcedureCall},
        {"Controls", {0}, automation::err::InvalidProcedureCall},
        {"Click", {nowhere}, automation::err::InvalidProcedureCall},
        {"Click", {formHandle}, automation::err::InvalidProcedureCall},
        {"Click", {0}, automation::err::InvalidProcedureCall},
        {"PressKey", {nowhere, "Enter"}, automation::err::InvalidProcedureCall},
        {"PressKey", {formHandle, "Return"}, automation::err::InvalidProcedureCall},
        {"PressKey", {formHandle, ""}, automation::err::InvalidProcedureCall},
        {"PressCloseBox", {button}, automation::err::InvalidProcedureCall},
        {"Grab", {nowhere}, automation::err::InvalidProcedureCall},
        {"Grab", {"frmProbe"}, automation::err::TypeMismatch},
        {"Watch", {"observer"}, automation::err::TypeMismatch},
        {"Windows", {1}, automation::err::WrongArgumentCount},
        {"Controls", {}, automation::err::WrongArgumentCount},
        {"Click", {button, 1}, automation::err::WrongArgumentCount},
        {"PressKey", {formHandle}, automation::err::WrongArgumentCount},
        {"PressCloseBox", {formHandle, true}, automation::err::WrongArgumentCount},
        {"Grab", {}, automation::err::WrongArgumentCount},
        {"Watch", {}, automation::err::WrongArgumentCount},
        {"Watch",
         {Variant(std::static_pointer_cast<automation::Dispatch>(observer)), 1},
         automation::err::WrongArgumentCount},
        {"Snap", {formHandle}, automation::err::MemberNotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member + (" with " + std::to_string(c.args.size()) + " arguments"));
        // A copy per call, since CallMethod takes the list by non-const reference and the cases
        // are const.
        Args args = c.args;
        EXPECT_EQ(ErrorOf([&] { automation::CallMethod(m_Ui, c.member, args); }), c.error);
    }
    // Nothing happened on the way: no click, the form still there and not watched.
    EXPECT_EQ(m_lClicks, 0);
    EXPECT_TRUE(form.Visible());
    platform::Form other("frmOther", 1500, 900);
    other.Show();
    platform::DoEvents();
    EXPECT_TRUE(observer->reports.empty());
    // Key names are compared as member names are.
    EXPECT_EQ(ErrorOf([&] { Call("PressKey", {formHandle, "escape"}); }), 0);
}

}  // namespace
