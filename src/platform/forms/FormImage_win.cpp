// Pictures of forms. A form is drawn as the window system draws its windows: the client area by
// WM_PRINTCLIENT, then each visible child window by WM_PRINT on a canvas of its own, copied to
// its place; the pixels go to the portable PNG encoder.
#include "platform/forms/FormImage.h"

#include <vector>

#include "platform/forms/PngEncoder.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Files.h"

namespace platform {

namespace {

// A 32-bit top-down canvas of the size.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr) old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        if (bitmap != nullptr) {
            SelectObject(dc, old);
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool Ok() const { return bitmap != nullptr && bits != nullptr; }

    // Every pixel opaque: GDI leaves the alpha bytes of a DIB undefined.
    Pixels Picture() const {
        Pixels image;
        if (!Ok()) return image;
        GdiFlush();
        image.width = width;
        image.height = height;
        const auto* source = static_cast<const uint32_t*>(bits);
        image.argb.assign(source, source + static_cast<size_t>(width) * height);
        for (uint32_t& p : image.argb) p |= 0xFF000000u;
        return image;
    }

    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
};

// Draws a window (its frame when `withFrame`, its client area, then its children) at
// (x, y) of `target`.
void DrawWindow(HWND window, HDC target, int x, int y, bool withFrame) {
    RECT outer;
    GetWindowRect(window, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    if (width <= 0 || height <= 0) return;
    if (withFrame) {
        Canvas canvas(width, height);
        if (!canvas.Ok()) return;
        SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(canvas.dc),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        BitBlt(target, x, y, width, height, canvas.dc, 0, 0, SRCCOPY);
    }
    // The children, bottom of the z-order first.
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!IsWindowVisible(*it)) continue;
        RECT r;
        GetWindowRect(*it, &r);
        DrawWindow(*it, target, x + (withFrame ? origin.x - outer.left : 0) + r.left - origin.x,
                   y + (withFrame ? origin.y - outer.top : 0) + r.top - origin.y, true);
    }
}

}  // namespace

Pixels PictureOfClientArea(const Form& form) {
    PlacePending(form);
    const HWND window = form.Internals().window;
    RECT client;
    if (window == nullptr || !GetClientRect(window, &client)) return {};
    Canvas canvas(client.right, client.bottom);
    if (!canvas.Ok()) return {};
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc),
                 PRF_CLIENT | PRF_ERASEBKGND);
    DrawWindow(window, canvas.dc, 0, 0, false);
    return canvas.Picture();
}

Pixels PictureOfWindow(HWND window) {
    PlaceAllPending();
    RECT r;
    if (window == nullptr || !GetWindowRect(window, &r)) return {};
    Canvas canvas(r.right - r.left, r.bottom - r.top);
    if (!canvas.Ok()) return {};
    DrawWindow(window, canvas.dc, 0, 0, true);
    return canvas.Picture();
}

std::optional<std::string> FormImagePng(const Form& form, std::string* problem) {
    const Pixels picture = PictureOfClientArea(form);
    if (picture.Empty()) {
        if (problem) *problem = "the window cannot be drawn";
        return std::nullopt;
    }
    std::string reason;
    std::optional<std::string> png = EncodePng(picture, &reason);
    if (!png && problem) *problem = "the picture cannot be encoded as PNG: " + reason;
    return png;
}

bool SaveFormImage(const Form& form, const std::string& path, std::string* problem) {
    const auto png = FormImagePng(form, problem);
    return png && WriteFileAtomically(path, *png, problem);
}

}  // namespace platform
