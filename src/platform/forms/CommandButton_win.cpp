#include "platform/forms/CommandButton.h"

#include <map>
#include <tuple>

#include "platform/forms/Form.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {
// Room that the button's frame takes on each side of the caption, and the smallest size that
// a caption is shrunk to.
constexpr int kButtonTextMarginPx = 4;
constexpr double kSmallestButtonPoints = 6;
constexpr size_t kMaxKeptWidths = 256;

int MeasureCaption(const ControlFont& font, const std::wstring& shown) {
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, FontOf(font));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

// The width of a caption without its access-key marks. Kept: fitting a caption measures it in
// several sizes, each a font that the system must make ready (under Wine, rendered by
// FreeType), and a form's load fits its buttons again with every property it sets. Emptied when
// it grows large.
int CaptionWidth(const ControlFont& font, const std::wstring& caption) {
    std::wstring shown;
    for (wchar_t c : caption)
        if (c != L'&') shown += c;
    using Key = std::tuple<std::string, double, bool, bool, std::wstring>;
    static std::map<Key, int> widths;
    Key key{font.name, font.size, font.bold, font.italic, shown};
    if (const auto found = widths.find(key); found != widths.end()) return found->second;
    const int width = MeasureCaption(font, shown);
    if (widths.size() >= kMaxKeptWidths) widths.clear();
    widths.emplace(std::move(key), width);
    return width;
}
}  // namespace

CommandButton::CommandButton(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::CommandButton, std::move(name), index) {
    MakeChildWindow(parent, this, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP);
    Apply();
}

void CommandButton::Apply() {
    Control::Apply();
    const HWND window = Internals().window;
    if (window == nullptr) return;
    // "&" marks an access key in captions.
    const std::wstring caption = WideFromUtf8(m_sCaption);
    ApplyWindowText(Internals(), caption);
    // The dialog manager moves the default look between buttons too: the window's own style
    // tells what it shows now.
    const DWORD style = m_bDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK) != style)
        SendMessageW(window, BM_SETSTYLE, style, IsWindowVisible(window) ? TRUE : FALSE);
    // A caption wider than the button is shown in a smaller size rather than cut off; the
    // control's Font keeps its size.
    ControlFont shown = Font();
    const int room = ToPixelsX(Width()) - 2 * kButtonTextMarginPx;
    while (shown.size > kSmallestButtonPoints && CaptionWidth(shown, caption) > room)
        shown.size -= 0.5;
    ApplyWindowFont(Internals(), FontOf(shown), true);
}

}  // namespace platform
