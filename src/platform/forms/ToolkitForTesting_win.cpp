// Test seams of the forms toolkit's Win32 back end; the pictures are FormImage_win.cpp's.
#include "platform/forms/ToolkitForTesting.h"

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

namespace {

PixelImage ImageOf(const Pixels& picture) {
    PixelImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels.reserve(picture.argb.size());
    // Drops the alpha byte so the pixels match Rgb's 0x00RRGGBB form: 0xFF102030 becomes
    // 0x00102030.
    for (uint32_t p : picture.argb) image.pixels.push_back(p & 0x00FFFFFFu);
    return image;
}

}  // namespace

PixelImage GrabForm(const Form& f) {
    return ImageOf(PictureOfClientArea(f));
}

PixelImage GrabControl(const Control& c) {
    return ImageOf(PictureOfWindow(c.Internals().window));
}

uint32_t RgbOf(Color c) {
    const COLORREF rgb = ToColorRef(c);
    // A COLORREF keeps red in its low byte, so the channels are unpacked and repacked with red
    // high.
    return Rgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

PixelPlace ClientOnScreen(const Form& f) {
    PlacePending(f);
    const HWND window = f.Internals().window;
    RECT client;
    // A missing window or a failed query gives an empty place.
    if (window == nullptr || !GetClientRect(window, &client)) return {};
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // A client rectangle always starts at (0, 0), so its right and bottom are the width and
    // height.
    return {origin.x, origin.y, client.right, client.bottom};
}

PixelPlace WindowPlaceInForm(const Control& c) {
    PlacePending(c.Parent());
    const HWND window = c.Internals().window;
    RECT r;
    // Without a window, falls back to the place PlaceInForm gives.
    if (window == nullptr || !GetWindowRect(window, &r)) return PlaceInForm(c);
    // The RECT is read as its two corner POINTs, mapped from screen coordinates to the parent's
    // client area.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void DestroyWindowOf(const Control& c) {
    if (const HWND window = c.Internals().window) DestroyWindow(window);
}

void DestroyWindowOf(const Form& f) {
    if (const HWND window = f.Internals().window) DestroyWindow(window);
}

void CloseFromWindowSystem(Form& f) {
    // SendMessageW runs the form's close handling before it returns.
    if (const HWND window = f.Internals().window) SendMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace platform
