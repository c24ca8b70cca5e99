#include <gtest/gtest.h>

#include <array>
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
#include "platform/forms/WindowsApi.h"
#include "ui/FitControlFonts.h"

using modUtilities::FitControlFonts;
using testing_support::UserLocaleScope;

namespace {

// The face of the stock default GUI font as a device context reports it.
std::string StockFace(const platform::Form& form) {
    const int32_t hdc = form.hDC();
    const int32_t previous =
        platform::SelectObject(hdc, platform::GetStockObject(platform::DEFAULT_GUI_FONT));
    std::array<char, 80> buffer{};
    platform::GetTextFaceA(hdc, static_cast<int32_t>(buffer.size()), buffer.data());
    platform::SelectObject(hdc, previous);
    return std::string(buffer.data());
}

}  // namespace

TEST(FitControlFonts, ControlsTakeTheDefaultFaceAndKeepTheirStyleAndSize) {
    UserLocaleScope locale;
    ASSERT_TRUE(locale.Set("en_US.UTF-8", 1033));
    platform::Form form("frmFit", 6000, 4000);
    form.SetFontName("MS Sans Serif");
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
    const Row rows[] = {
        {6, "en_US.UTF-8", 1033, 8},       {6, "ja_JP.UTF-8", 1041, 9},
        {8, "en_US.UTF-8", 1033, 8},       {8, "zh_CN.UTF-8", 2052, 9},
        {8.25, "en_US.UTF-8", 1033, 8.25}, {8.25, "zh_TW.UTF-8", 1028, 9},
        {7.5, "de_DE.UTF-8", 1031, 8},     {8.5, "ko_KR.UTF-8", 1042, 9},
        {9, "ja_JP.UTF-8", 1041, 9},       {12, "zh_CN.UTF-8", 2052, 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.locale) + " " + std::to_string(r.size));
        UserLocaleScope locale;
        ASSERT_TRUE(locale.Set(r.locale, r.lcid));
        platform::Form form("frmFit", 6000, 4000);
        platform::TextBox& box = form.AddTextBox("txtSmall");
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
    for (platform::Control* c : form.Controls()) {
        EXPECT_EQ(c->HasFont(), c != &line && c != &timer && c != &images) << c->Name();
    }
    const std::vector<platform::ControlFont> fontless = {line.Font(), timer.Font(), images.Font()};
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

TEST(FitControlFonts, TheFaceIsTheStockFontsUpToItsNulAndTheFormKeepsItsSelectedFont) {
    platform::Form form("frmFit", 6000, 4000);
    form.SetFontName("MS Sans Serif");
    const int32_t hdc = form.hDC();
    const int32_t stock = platform::GetStockObject(platform::DEFAULT_GUI_FONT);
    ASSERT_NE(stock, 0);
    // The font selected in the form's device context before the call.
    const int32_t formFont = platform::SelectObject(hdc, stock);
    ASSERT_NE(formFont, 0);
    platform::SelectObject(hdc, formFont);

    FitControlFonts(form);

    const std::string face = StockFace(form);
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(face, platform::DefaultGuiFont().name);
    // Only the text before the first NUL of the buffer: no NUL and nothing after it.
    EXPECT_EQ(form.Font().name, face);
    EXPECT_EQ(form.Font().name.find('\0'), std::string::npos);
    // The font selected before is selected again.
    EXPECT_EQ(platform::SelectObject(hdc, stock), formFont);
    platform::SelectObject(hdc, formFont);
}

TEST(FitControlFonts, TheFaceReaderCutsTheNameToTheBufferAndEndsItWithNul) {
    platform::Form form("frmFit", 6000, 4000);
    const std::string face = StockFace(form);
    ASSERT_GE(face.size(), 4u) << "the stock font's face \"" << face << "\" is too short";
    const int32_t hdc = form.hDC();
    const int32_t previous =
        platform::SelectObject(hdc, platform::GetStockObject(platform::DEFAULT_GUI_FONT));
    struct Row {
        int32_t count;
        int32_t copied;
    };
    const Row rows[] = {
        {4, 3}, {1, 0}, {static_cast<int32_t>(face.size()) + 1, static_cast<int32_t>(face.size())}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        std::string buffer(face.size() + 8, 'x');
        EXPECT_EQ(platform::GetTextFaceA(hdc, r.count, buffer.data()), r.copied);
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(r.copied)),
                  face.substr(0, static_cast<size_t>(r.copied)));
        EXPECT_EQ(buffer[static_cast<size_t>(r.copied)], '\0');
        // Nothing beyond the given count is written.
        EXPECT_EQ(buffer.substr(static_cast<size_t>(r.count)),
                  std::string(buffer.size() - static_cast<size_t>(r.count), 'x'));
    }
    platform::SelectObject(hdc, previous);
}
