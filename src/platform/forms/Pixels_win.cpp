// Portable pixels (Pixels.h) shown with GDI: a 32-bit top-down DIB section, drawn with its
// alpha (GdiAlphaBlend), or made into an icon.
#include "platform/forms/Pixels.h"

#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

namespace {

// A DIB section of the pixels, premultiplied by their alpha when `premultiply`.
HBITMAP DibOf(const Pixels& pixels, bool premultiply) {
    // The negative height makes a top-down bitmap, so argb index i lands at the same place in the
    // bitmap's memory.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without pixel memory the bitmap is returned unfilled.
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        const uint32_t p = pixels.argb[i];
        if (!premultiply) {
            out[i] = p;
            continue;
        }
        const uint32_t a = p >> 24;
        // Rounds to nearest: c = 200 and a = 128 give (25600 + 127) / 255 = 100, against an exact
        // 100.39.
        const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[i] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                 scale(p & 0xFF);
    }
    return bitmap;
}

}  // namespace

PreparedPixels PreparePixels(const Pixels& pixels) {
    if (pixels.Empty() || pixels.argb.size() != static_cast<size_t>(pixels.width) *
                                                    static_cast<size_t>(pixels.height))
        return {};
    // Premultiplied because GdiAlphaBlend with AC_SRC_ALPHA expects colours already scaled by
    // alpha. The caller owns the bitmap and frees it with DeleteObject, as DrawPixels does.
    HBITMAP bitmap = DibOf(pixels, true);
    if (bitmap == nullptr) return {};
    return PreparedPixels{bitmap, pixels.width, pixels.height};
}

void DrawPreparedPixels(HDC dc, int x, int y, const PreparedPixels& prepared) {
    if (prepared.bitmap == nullptr) return;
    HDC source = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(source, prepared.bitmap);
    BLENDFUNCTION blend = {};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    // With full constant alpha, each pixel blends by its own alpha alone.
    blend.AlphaFormat = AC_SRC_ALPHA;
    GdiAlphaBlend(dc, x, y, prepared.width, prepared.height, source, 0, 0, prepared.width,
                  prepared.height, blend);
    // The source DC's first bitmap is put back so the prepared bitmap is no longer selected and
    // can be drawn again or deleted.
    SelectObject(source, old);
    DeleteDC(source);
}

void DrawPixels(HDC dc, int x, int y, const Pixels& pixels) {
    const PreparedPixels prepared = PreparePixels(pixels);
    DrawPreparedPixels(dc, x, y, prepared);
    if (prepared.bitmap != nullptr) DeleteObject(prepared.bitmap);
}

HICON IconOfPixels(const Pixels& pixels) {
    if (pixels.Empty()) return nullptr;
    // Not premultiplied, since an icon's 32-bit colour bitmap carries straight alpha.
    HBITMAP color = DibOf(pixels, false);
    // The colour bitmap's alpha decides; the mask is all zero.
    HBITMAP mask = CreateBitmap(pixels.width, pixels.height, 1, 1, nullptr);
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    HICON icon = color != nullptr && mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect copies the bitmaps, so both are freed here whether or not the icon was
    // made.
    if (color != nullptr) DeleteObject(color);
    if (mask != nullptr) DeleteObject(mask);
    return icon;
}

}  // namespace platform
