#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

namespace {

// The face of the stock default GUI font as a device context reports it.
std::string StockFace(const platform::Form& form) {
    const int32_t hdc = form.hDC();
    const int32_t previous =
        platform::SelectObject(hdc, platform::GetStockObject(platform::kDefaultGuiFont));
    std::array<char, 80> buffer{};
    platform::GetTextFaceA(hdc, static_cast<int32_t>(buffer.size()), buffer.data());
    platform::SelectObject(hdc, previous);
    return std::string(buffer.data());
}

}  // namespace

TEST(FitControlFonts, TheFaceIsTheStockFontsUpToItsNulAndTheFormKeepsItsSelectedFont) {
    platform::Form form("frmFit", 6000, 4000);
    form.SetFontName("MS Sans Serif");
    // A size that the stock font does not have, so that text measured in the form's device
    // context tells the two apart.
    form.SetFontSize(20);
    const int32_t hdc = form.hDC();
    const int32_t stock = platform::GetStockObject(platform::kDefaultGuiFont);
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
    // The form's own font is selected again, as it is now (the face has changed meanwhile): the
    // device context measures text as the form does, not with the stock font.
    const std::string text = "Measured with the form's font";
    platform::PixelRect r{0, 0, 4000, 0};
    platform::DrawTextA(hdc, text, r, platform::kDtCalcrect);
    EXPECT_EQ(r.right * 15.0, form.TextWidth(text));
    const int32_t previous = platform::SelectObject(hdc, stock);
    platform::PixelRect withStock{0, 0, 4000, 0};
    platform::DrawTextA(hdc, text, withStock, platform::kDtCalcrect);
    platform::SelectObject(hdc, previous);
    EXPECT_LT(withStock.right, r.right);
}

TEST(FitControlFonts, TheFaceReaderCutsTheNameToTheBufferAndEndsItWithNul) {
    platform::Form form("frmFit", 6000, 4000);
    const std::string face = StockFace(form);
    ASSERT_GE(face.size(), 4u) << "the stock font's face \"" << face << "\" is too short";
    const int32_t hdc = form.hDC();
    const int32_t previous =
        platform::SelectObject(hdc, platform::GetStockObject(platform::kDefaultGuiFont));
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
