/*
 * Shows a picture box with Win32 as a child window of a class registered once with a device
 * context of its own. PictureProcedure turns messages into box events: WM_PAINT and WM_PRINTCLIENT
 * go to PaintBox, and mouse messages become twip-positioned events plus a click. PaintBox either
 * blits the canvas DIB or runs onPaint with impl.paintDc set. Drawing calls go through WithDc,
 * which uses paintDc during a paint or else the canvas memory DC when auto-redraw is on. Apply
 * keeps the hDC's font and the canvas size in step with the box.
 */
#include "platform/forms/PictureBox.h"

#include <windowsx.h>

#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

constexpr wchar_t kPictureClass[] = L"JantrelPicture";

// Shift and Ctrl come from the message's key flags. Alt is not among them, so its present state is
// read; a negative result means the high bit is set and the key is down.
int16_t ShiftOf(WPARAM keys) {
    int16_t v = 0;
    if (keys & MK_SHIFT) v |= ShiftKey::Shift;
    if (keys & MK_CONTROL) v |= ShiftKey::Ctrl;
    if (GetKeyState(VK_MENU) < 0) v |= ShiftKey::Alt;
    return v;
}

// Used for WM_MOUSEMOVE, whose wParam shows every held button.
int16_t ButtonsOf(WPARAM keys) {
    int16_t v = 0;
    if (keys & MK_LBUTTON) v |= MouseButton::Left;
    if (keys & MK_RBUTTON) v |= MouseButton::Right;
    if (keys & MK_MBUTTON) v |= MouseButton::Middle;
    return v;
}

// Fills the box with its back colour, then shows the kept picture or lets the program draw.
void PaintBox(PictureBox& box, HDC dc) {
    Control::Impl& impl = box.Internals();
    RECT client;
    GetClientRect(impl.window, &client);
    // The whole client area is filled here, because WM_ERASEBKGND does no erasing.
    FillRect(dc, &client, BrushOf(box.BackColor()));
    if (box.AutoRedraw()) {
        // Only the canvas's own size is copied, so the rest of a larger window keeps the back
        // colour.
        if (impl.canvasDc != nullptr)
            BitBlt(dc, 0, 0, impl.canvasWidth, impl.canvasHeight, impl.canvasDc, 0, 0, SRCCOPY);
    } else if (box.onPaint) {
        // The earlier paint DC is put back afterwards, so a paint run inside another, such as
        // WM_PRINTCLIENT during onPaint, leaves the outer DC in place. The handler is a copy so it
        // may reassign onPaint.
        const HDC previous = impl.paintDc;
        impl.paintDc = dc;
        const std::function<void()> handler = box.onPaint;
        handler();
        impl.paintDc = previous;
    }
}

void Raise(const std::function<void(int16_t, int16_t, double, double)>& event, int16_t button,
           WPARAM keys, LPARAM point) {
    if (!event) return;
    const auto handler = event;
    // GET_X_LPARAM and GET_Y_LPARAM sign-extend, so with the mouse captured, a point left of or
    // above the window gives negative twips.
    handler(button, ShiftOf(keys), GET_X_LPARAM(point) * TwipsPerPixelX(),
            GET_Y_LPARAM(point) * TwipsPerPixelY());
}

LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = static_cast<PictureBox*>(ControlOfWindow(window));
    // Messages that arrive while no box is tied to the window get default handling.
    if (box == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    const InWindowProcedure running;
    switch (message) {
        case WM_ERASEBKGND:
            // Nonzero tells Windows the background is done. PaintBox fills it during WM_PAINT, so
            // it is painted once.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            // The form is taken before painting and told of the paint only after EndPaint has
            // finished it.
            Form& form = box->Parent();
            PaintBox(*box, dc);
            EndPaint(window, &paint);
            NotifyPainted(form);
            return 0;
        }
        case WM_PRINTCLIENT:
            // wParam carries the device context to print into, so no BeginPaint is needed.
            PaintBox(*box, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // A picture box takes the focus by a click, as the other controls do.
            if (GetFocus() != window) SetFocus(window);
            const int16_t button = message == WM_LBUTTONDOWN   ? MouseButton::Left
                                   : message == WM_RBUTTONDOWN ? MouseButton::Right
                                                               : MouseButton::Middle;
            // Only the left button is tracked for clicks.
            if (message == WM_LBUTTONDOWN) box->Internals().leftDown = true;
            Raise(box->onMouseDown, button, wParam, lParam);
            return 0;
        }
        case WM_MOUSEMOVE:
            Raise(box->onMouseMove, ButtonsOf(wParam), wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            RECT client;
            GetClientRect(window, &client);
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // PtInRect counts the left and top edges as inside but not the right and bottom, so a
            // release at x equal to the client width is no click.
            const bool click =
                message == WM_LBUTTONUP && box->Internals().leftDown && PtInRect(&client, at);
            if (message == WM_LBUTTONUP) box->Internals().leftDown = false;
            const int16_t button = message == WM_LBUTTONUP   ? MouseButton::Left
                                   : message == WM_RBUTTONUP ? MouseButton::Right
                                                             : MouseButton::Middle;
            Raise(box->onMouseUp, button, wParam, lParam);
            // The handler may have unloaded the form.
            box = static_cast<PictureBox*>(ControlOfWindow(window));
            if (click && box != nullptr && box->onClick) {
                const std::function<void()> handler = box->onClick;
                handler();
            }
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Runs `draw` on the device context of the paint now running, or on the kept picture; drawing
// at any other time is not kept, as on a window without auto-redraw.
template <class F>
void WithDc(PictureBox& box, F draw) {
    Control::Impl& impl = box.Internals();
    if (impl.paintDc != nullptr) {
        draw(impl.paintDc);
        return;
    }
    if (box.AutoRedraw() && impl.canvasDc != nullptr) {
        draw(impl.canvasDc);
        // The change to the canvas is shown by invalidating the window.
        InvalidateShown(impl.window, false);
    }
}

}  // namespace

const wchar_t* PictureWindowClass() {
    static bool registered = false;
    if (!registered) {
        // The flag is set before registering, so registration is tried at most once, whatever its
        // outcome.
        registered = true;
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        // A device context of its own: the box's hDC keeps its font between calls.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = &PictureProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = SystemPointer(false);
        windowClass.lpszClassName = kPictureClass;
        RegisterClassExW(&windowClass);
    }
    return kPictureClass;
}

PictureBox::PictureBox(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::PictureBox, std::move(name), index) {
    // WS_TABSTOP lets Tab reach the box.
    const HWND window = MakeChildWindow(parent, this, PictureWindowClass(), WS_TABSTOP);
    if (window != nullptr) {
        // With CS_OWNDC this DC stays the window's for its whole life, so it is kept as the box's
        // hDC and registered with the form instead of being released.
        HDC dc = GetDC(window);
        m_hDC = HandleValue(dc);
        RegisterDeviceContext(dc, &parent, this);
    }
    Apply();
}

PictureBox::~PictureBox() {
    // Only a box that took the mouse may hold it (asking the system is a round trip).
    const HWND window = Internals().window;
    if (window != nullptr && Internals().tookCapture && GetCapture() == window) ::ReleaseCapture();
    ForgetDeviceContext(DcOfValue(m_hDC));
}

void PictureBox::SetAutoRedraw(bool on) {
    m_bAutoRedraw = on;
    Apply();
    // The box shows its kept picture now, or what the program draws.
    InvalidateShown(Internals().window);
}

void PictureBox::Cls() {
    Control::Impl& impl = Internals();
    // With no canvas only the repaint happens, showing the back colour and what onPaint draws.
    if (impl.canvasDc != nullptr) {
        RECT all{0, 0, impl.canvasWidth, impl.canvasHeight};
        FillRect(impl.canvasDc, &all, BrushOf(BackColor()));
    }
    InvalidateShown(impl.window, false);
}

void PictureBox::Apply() {
    Control::Apply();
    Control::Impl& impl = Internals();
    if (impl.window == nullptr) return;
    // Selecting the font on every Apply keeps the hDC's font equal to Font() after any property
    // change.
    SelectObject(DcOfValue(m_hDC), FontOf(Font()));
    const int width = ToPixelsX(Width()), height = ToPixelsY(Height());
    // The canvas is kept as it is when auto-redraw is off, or when one of the same size exists.
    if (!m_bAutoRedraw ||
        (impl.canvasDc != nullptr && impl.canvasWidth == width && impl.canvasHeight == height))
        return;
    // A new kept picture of the box's size, with what the old one showed.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // A DIB needs at least one pixel a side, so an empty box gets a 1 x 1 bitmap while canvasWidth
    // and canvasHeight keep the real 0. The negative height makes the bitmap top-down.
    info.bmiHeader.biWidth = width > 0 ? width : 1;
    info.bmiHeader.biHeight = -(height > 0 ? height : 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // If the bitmap cannot be made, the old canvas, if any, stays.
    if (canvas == nullptr) return;
    HDC canvasDc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(canvasDc, canvas);
    RECT all{0, 0, width, height};
    FillRect(canvasDc, &all, BrushOf(BackColor()));
    if (impl.canvasDc != nullptr) {
        // The old picture lands at the top left, cut at the new edges.
        BitBlt(canvasDc, 0, 0, impl.canvasWidth, impl.canvasHeight, impl.canvasDc, 0, 0, SRCCOPY);
        // The old DC's first bitmap is put back before the DC is deleted and the canvas bitmap
        // freed, since a bitmap still selected into a DC must not be deleted. canvasOld keeps the
        // new DC's first bitmap for the same step next time.
        SelectObject(impl.canvasDc, impl.canvasOld);
        DeleteDC(impl.canvasDc);
        DeleteObject(impl.canvas);
    }
    impl.canvas = canvas;
    impl.canvasDc = canvasDc;
    impl.canvasOld = old;
    impl.canvasWidth = width;
    impl.canvasHeight = height;
}

void PictureBox::DrawLine(double x1, double y1, double x2, double y2, Color color) {
    const POINT a{ToPixelsX(x1), ToPixelsY(y1)};
    const POINT b{ToPixelsX(x2), ToPixelsY(y2)};
    if (a.x == b.x && a.y == b.y) return;
    WithDc(*this, [&](HDC dc) {
        // GDI's lines leave out their last point. The device context's own pen takes the colour.
        const HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
        // Pen and colour are both restored, so the window's own DC is left as it was found.
        const COLORREF oldColor = SetDCPenColor(dc, ToColorRef(color));
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
        SetDCPenColor(dc, oldColor);
        SelectObject(dc, old);
    });
}

PixelRect PictureBox::MeasureText(const std::string& text, int32_t widthPx, bool wordBreak) const {
    return platform::MeasureText(Font(), text, widthPx, wordBreak);
}

void PictureBox::DrawText(const std::string& text, const PixelRect& rect, bool wordBreak) {
    const std::wstring wide = WideFromUtf8(text);
    WithDc(*this, [&](HDC dc) {
        RECT r{rect.left, rect.top, rect.right, rect.bottom};
        const HGDIOBJ old = SelectObject(dc, FontOf(Font()));
        // A transparent background draws only the glyphs over what is already there.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(ForeColor()));
        // DT_NOPREFIX shows "&" as written instead of as an underline mark. With wordBreak, lines
        // wrap at word ends within the rectangle's width, in the manner of an edit control.
        UINT format = DT_NOPREFIX | DT_EXPANDTABS;
        if (wordBreak) format |= DT_WORDBREAK | DT_EDITCONTROL;
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format);
        SelectObject(dc, old);
    });
}

void PictureBox::SetCapture() {
    if (const HWND window = Internals().window) {
        // Recorded so the destructor releases the mouse only for a box that took it.
        Internals().tookCapture = true;
        ::SetCapture(window);
    }
}

// Frees the mouse from whichever window of this thread holds it.
void PictureBox::ReleaseCapture() {
    ::ReleaseCapture();
}

}  // namespace platform
