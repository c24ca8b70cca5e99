#include "platform/forms/TextMetrics.h"

#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

// DrawText's layout: line ends break; with word breaks, lines break between words, and
// DT_EDITCONTROL breaks a word longer than a whole line inside, as a multi-line edit does.
PixelRect MeasureText(const ControlFont& font, const std::string& text, int32_t widthPx,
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

}  // namespace platform
