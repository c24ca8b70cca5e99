/*
 * Windows back end for fonts and colours: it reads the stock default GUI font's face and point
 * size, turns ControlFont values into GDI font handles, and turns colours into COLORREF values and
 * solid brushes. Fonts and brushes are cached in maps for the process's life, keyed by font fields
 * or by RGB value, so equal requests share one handle and none is ever deleted. IsToolkitFont
 * tells whether a handle came from the font cache.
 */
#include "platform/forms/ControlFont.h"

#include <cmath>
#include <map>
#include <tuple>

#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

ControlFont DefaultGuiFont() {
    ControlFont font;
    const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW logical = {};
    GetObjectW(stock, sizeof logical, &logical);
    // The face that the font really resolves to, as GetTextFace reports it.
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, stock);
    wchar_t face[LF_FACESIZE] = {};
    const int n = GetTextFaceW(dc, LF_FACESIZE, face);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    SelectObject(dc, old);
    DeleteDC(dc);
    // GetTextFaceW's count includes the terminating null, hence n - 1; if it returns 0 the name is
    // empty and the logical face name is used instead.
    font.name = Utf8FromWide(std::wstring_view(face, n > 0 ? static_cast<size_t>(n - 1) : 0));
    if (font.name.empty()) font.name = Utf8FromWide(logical.lfFaceName);
    const double height = std::abs(static_cast<double>(logical.lfHeight));
    // Converts pixel height to points, rounded to a quarter point: a height of 11 at 96 dpi gives
    // 11 * 72 / 96 = 8.25.
    if (height > 0 && dpi > 0) font.size = std::round(height * 72.0 / dpi * 4) / 4;
    return font;
}

namespace {
using FontKey = std::tuple<std::string, double, bool, bool>;

// The fonts made so far, kept for the process's life: a handle once given out stays good.
std::map<FontKey, HFONT>& Fonts() {
    static std::map<FontKey, HFONT> fonts;
    return fonts;
}
}  // namespace

bool IsToolkitFont(HGDIOBJ font) {
    // The program holds handles as 32-bit values, which come back sign-extended: GDI handles
    // are told apart by their low 32 bits.
    for (const auto& [key, made] : Fonts())
        if (HandleValue(made) == HandleValue(font) && made != GetStockObject(DEFAULT_GUI_FONT))
            return true;
    return false;
}

HFONT FontOf(const ControlFont& font) {
    using Key = FontKey;
    std::map<Key, HFONT>& fonts = Fonts();
    const Key key{font.name, font.size, font.bold, font.italic};
    // The key holds the exact double size, so 8.25 and 8.2500001 get separate handles.
    if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW logical = {};
    // A negative height selects character height rather than cell height: 8.25 points at 96 dpi
    // gives -11.
    logical.lfHeight = -static_cast<LONG>(std::lround(font.size * dpi / 72.0));
    logical.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    logical.lfItalic = font.italic ? TRUE : FALSE;
    logical.lfCharSet = DEFAULT_CHARSET;
    logical.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = WideFromUtf8(font.name);
    // Copies at most LF_FACESIZE - 1 characters, so the zeroed struct keeps its terminating null;
    // longer names are cut short.
    face.copy(logical.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&logical);
    // The stock fallback is cached under this key, so a failed creation is not retried.
    if (made == nullptr) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(key, made);
    return made;
}

COLORREF ToColorRef(Color c) {
    // For a system colour the low byte is the index given to GetSysColor.
    if (IsSystemColor(c)) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0x00FFFFFF);
}

HBRUSH BrushOf(Color c) {
    // Keyed by resolved RGB, so a system colour shares a brush with an equal explicit colour.
    static std::map<COLORREF, HBRUSH> brushes;
    const COLORREF rgb = ToColorRef(c);
    if (const auto found = brushes.find(rgb); found != brushes.end()) return found->second;
    HBRUSH made = CreateSolidBrush(rgb);
    brushes.emplace(rgb, made);
    return made;
}

}  // namespace platform
