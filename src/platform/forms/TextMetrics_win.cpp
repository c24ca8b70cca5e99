#include "platform/forms/TextMetrics.h"

#include <map>
#include <tuple>

#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

// Texts measured lately: a window measures the same texts in the same fonts with every paint
// and every load. Emptied when it grows large, so that it stays small whatever the program
// measures.
constexpr size_t kMaxKeptMeasures = 256;
using MeasureKey = std::tuple<std::string, double, bool, bool, std::string, int32_t, bool>;
std::map<MeasureKey, PixelRect>& KeptMeasures() {
    static std::map<MeasureKey, PixelRect> measures;
    return measures;
}

PixelRect Measure(const ControlFont& font, const std::string& text, int32_t widthPx,
                  bool wordBreak) {
    PixelRect r;
    const std::wstring wide = WideFromUtf8(text);
    if (wide.empty()) return r;
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, FontOf(font));
    RECT rect{0, 0, widthPx, 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    if (wordBreak) format |= DT_WORDBREAK | DT_EDITCONTROL;
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
    SelectObject(dc, old);
    DeleteDC(dc);
    r.right = rect.right - rect.left;
    r.bottom = rect.bottom - rect.top;
    return r;
}

}  // namespace

// DrawText's layout: line ends break; with word breaks, lines break between words, and
// DT_EDITCONTROL breaks a word longer than a whole line inside, as a multi-line edit does.
PixelRect MeasureText(const ControlFont& font, const std::string& text, int32_t widthPx,
                      bool wordBreak) {
    auto& kept = KeptMeasures();
    MeasureKey key{font.name, font.size, font.bold, font.italic, text, widthPx, wordBreak};
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    const PixelRect measured = Measure(font, text, widthPx, wordBreak);
    if (kept.size() >= kMaxKeptMeasures) kept.clear();
    kept.emplace(std::move(key), measured);
    return measured;
}

}  // namespace platform
