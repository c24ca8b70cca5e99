// The fonts that FitControlFonts gives in the user's locale: the cases name the locale through
// LC_ALL (UserLocaleScope.h), which only the Linux back end reads; Windows takes the user's
// locale from the session.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UserLocaleScope.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/ControlFont.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/TextBox.h"
#include "ui/FitControlFonts.h"

using modUtilities::FitControlFonts;
using testing_support::UserLocaleScope;

TEST(FitControlFonts, ControlsTakeTheDefaultFaceAndKeepTheirStyleAndSize) {
    UserLocaleScope locale;
    // The test is held to en_US so that none of its sizes (10, 8.25, 12 and 9.75) falls under that
    // locale's minimum of 8 seen in the next test; the sizes can then be expected back exactly as
    // they were set.
    ASSERT_TRUE(locale.Set("en_US.UTF-8", 1033));
    platform::Form form("frmFit", 6000, 4000);
    form.SetFontName("MS Sans Serif");
    // Each row gives a control its own mix of bold, italic and size, so a fitting pass that reset
    // any of them to the form's values, or to one shared value, would fail on at least one row.
    struct Row {
        platform::Control* control;
        bool bold;
        bool italic;
        double size;
    };
    const std::vector<Row> rows = {
        {&form.AddLabel("lblBold"), true, false, 10},
        {&form.AddCheckBox("chkItalic"), false, true, 8.25},
        {&form.AddTextBox("txtBoth"), true, true, 12},
        {&form.AddCommandButton("cmdPlain"), false, false, 9.75},
    };
    for (const Row& r : rows) {
        r.control->SetFontName("MS Sans Serif");
        r.control->SetFontBold(r.bold);
        r.control->SetFontItalic(r.italic);
        r.control->SetFontSize(r.size);
    }

    FitControlFonts(form);

    // The expected face is read from the platform's default GUI font rather than written out, and
    // it must be non-empty, or the name checks below would pass on two empty strings.
    const std::string face = platform::DefaultGuiFont().name;
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(form.Font().name, face);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control->Name());
        EXPECT_EQ(r.control->Font().name, face);
        EXPECT_EQ(r.control->Font().bold, r.bold);
        EXPECT_EQ(r.control->Font().italic, r.italic);
        EXPECT_DOUBLE_EQ(r.control->Font().size, r.size);
    }
}

TEST(FitControlFonts, SmallSizesRiseToTheMinimumOfTheUsersLocale) {
    struct Row {
        double size;
        const char* locale;
        int32_t lcid;
        double fitted;
    };
    // The fitted size is the larger of the given size and the locale's minimum, which these rows
    // show as 8 for en_US and de_DE and 9 for ja_JP, zh_CN, zh_TW and ko_KR: 6 in en_US rises to
    // 8, 8.25 in en_US stays 8.25, 8.5 in ko_KR rises to 9, and 12 in zh_CN stays 12.
    const Row rows[] = {
        {6, "en_US.UTF-8", 1033, 8},       {6, "ja_JP.UTF-8", 1041, 9},
        {8, "en_US.UTF-8", 1033, 8},       {8, "zh_CN.UTF-8", 2052, 9},
        {8.25, "en_US.UTF-8", 1033, 8.25}, {8.25, "zh_TW.UTF-8", 1028, 9},
        {7.5, "de_DE.UTF-8", 1031, 8},     {8.5, "ko_KR.UTF-8", 1042, 9},
        {9, "ja_JP.UTF-8", 1041, 9},       {12, "zh_CN.UTF-8", 2052, 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.locale) + " " + std::to_string(r.size));
        // A fresh scope and a fresh form for each row, so each fitting runs under that row's
        // locale alone.
        UserLocaleScope locale;
        ASSERT_TRUE(locale.Set(r.locale, r.lcid));
        platform::Form form("frmFit", 6000, 4000);
        platform::TextBox& box = form.AddTextBox("txtSmall");
        // Only the size is set here; the face is left as the form gives it, because the test
        // checks the size alone.
        box.SetFontSize(r.size);
        FitControlFonts(form);
        EXPECT_DOUBLE_EQ(box.Font().size, r.fitted);
    }
}

TEST(FitControlFonts, ControlsWithoutAFontPassUnchanged) {
    UserLocaleScope locale;
    ASSERT_TRUE(locale.Set("ja_JP.UTF-8", 1041));
    platform::Form form("frmFit", 6000, 4000);
    platform::Label& before = form.AddLabel("lblBefore");
    platform::LineControl& line = form.AddLine("Line1");
    platform::Control& timer = form.AddTimer("tmrPoll");
    platform::ImageList& images = form.AddImageList("imlIcons");
    platform::Label& after = form.AddLabel("lblAfter");
    // Only the line, the timer and the image list report no font; both labels and any other
    // control must report one.
    for (platform::Control* c : form.Controls()) {
        EXPECT_EQ(c->HasFont(), c != &line && c != &timer && c != &images) << c->Name();
    }
    // The fontless controls' fonts are copied before the call, so that afterwards they can be
    // compared with what they were.
    const std::vector<platform::ControlFont> fontless = {line.Font(), timer.Font(), images.Font()};
    // Size 6 is under the ja_JP minimum of 9, so both labels must come out at 9; the label added
    // after the three fontless controls shows that the walk did not stop at them.
    before.SetFontSize(6);
    after.SetFontSize(6);

    ASSERT_NO_THROW(FitControlFonts(form));

    // The walk went past the line, the timer and the image list to the last label.
    const std::string face = platform::DefaultGuiFont().name;
    EXPECT_EQ(before.Font().name, face);
    EXPECT_DOUBLE_EQ(before.Font().size, 9);
    EXPECT_EQ(after.Font().name, face);
    EXPECT_DOUBLE_EQ(after.Font().size, 9);
    const std::vector<const platform::Control*> controls = {&line, &timer, &images};
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(controls[i]->Name());
        EXPECT_EQ(controls[i]->Font().name, fontless[i].name);
        EXPECT_DOUBLE_EQ(controls[i]->Font().size, fontless[i].size);
    }
}
