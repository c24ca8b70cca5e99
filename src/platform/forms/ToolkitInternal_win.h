#pragma once

// The Win32 side of the forms toolkit, shared by its files (not for use outside platform/).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The toolkit's own PictureBox::DrawText, not the system's macro for DrawTextA / DrawTextW.
#undef DrawText

#include <cstdint>
#include <string>

#include "platform/forms/Color.h"
#include "platform/forms/Control.h"
#include "platform/forms/ControlFont.h"
#include "platform/forms/Form.h"
#include "platform/forms/Pixels.h"

namespace platform {

class PictureBox;

// Window and device-context handles in the 32 bits that the program keeps (Win32 handles are
// 32-bit significant, also in 64-bit processes).
inline int32_t HandleValue(const void* handle) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle));
}
inline HWND WindowOfValue(int32_t value) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(value));
}
inline HDC DcOfValue(int32_t value) {
    return reinterpret_cast<HDC>(static_cast<intptr_t>(value));
}

// The system's arrow pointer, or its arrow with an hourglass.
inline HCURSOR SystemPointer(bool busy) {
    // IDC_APPSTARTING and IDC_ARROW, as wide resource names.
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(busy ? 32650 : 32512));
}

COLORREF ToColorRef(Color c);
// A solid brush of the colour, kept for the process.
HBRUSH BrushOf(Color c);
// The font, made once and kept for the process.
HFONT FontOf(const ControlFont& font);
// Whether `font` is one that FontOf made (a form's or a control's font).
bool IsToolkitFont(HGDIOBJ font);
// Twips to pixels on the screen's grid.
int ToPixelsX(double twips);
int ToPixelsY(double twips);

struct Control::Impl {
    HWND window = nullptr;
    // A picture box: the device context of the paint running now, and the kept picture.
    HDC paintDc = nullptr;
    HDC canvasDc = nullptr;
    HBITMAP canvas = nullptr;
    HGDIOBJ canvasOld = nullptr;
    int canvasWidth = 0, canvasHeight = 0;
    bool leftDown = false;
    // The box has taken the mouse capture at least once.
    bool tookCapture = false;
    // The window of the control's form.
    HWND form = nullptr;
    // What the window was last given (Control::Apply and the kinds' own Apply): a property
    // setter applies the whole control, and only what changed goes to the window system. On a
    // hidden form the place, the font and the visibility wait until the form is shown or its
    // windows are read (PlacePending): a form's load sets dozens of properties, each applying the
    // whole control.
    bool applied = false;
    bool visible = true;
    RECT place{};  // left, top, width, height in pixels
    bool placePending = false;
    HFONT font = nullptr;
    bool fontPending = false;
    bool fontRedraw = false;
    Color backColor = 0, foreColor = 0;
    std::wstring text;
    bool textSet = false;
};

struct Form::Impl {
    HWND window = nullptr;
    // Disabled in code: the form takes no input (its windows stay enabled and keep their looks).
    bool disabled = false;
    bool active = false;
    bool firstShownReported = false;
    bool controlBox = true;
    // The control that had the focus when the form was last deactivated.
    HWND lastFocus = nullptr;
    HICON icon = nullptr;
    // The identifier that the next control's window gets.
    int32_t nextControlId = 1;
    // The window's place and size in pixels, and its caption, waiting while the form is hidden
    // (PlacePending).
    RECT frame{};
    bool framePending = false;
    bool captionPending = false;
};

// The form or control of a window of the toolkit; nullptr for any other window.
Form* FormOfWindow(HWND window);
Control* ControlOfWindow(HWND window);
void AttachControl(HWND window, Control* control);
void DetachWindow(HWND window);
// Makes a control's child window on its form (visible, as a new control is; placed when the
// control is applied) and ties it
// to the control.
HWND MakeChildWindow(const Form& parent, Control* control, const wchar_t* windowClass, DWORD style,
                     DWORD exStyle = 0);

// Counts the toolkit's window procedures running now: a form unloaded from inside one of them
// (a click's handler) leaves its window to the loop, which destroys it once they have returned.
struct InWindowProcedure {
    InWindowProcedure() { ++Depth(); }
    ~InWindowProcedure() { --Depth(); }
    InWindowProcedure(const InWindowProcedure&) = delete;
    InWindowProcedure& operator=(const InWindowProcedure&) = delete;
    static int& Depth() {
        static int depth = 0;
        return depth;
    }
};

// The window class of the toolkit's picture boxes.
const wchar_t* PictureWindowClass();

// Window and client sizes of a form's frame.
DWORD FormStyle(bool controlBox);
DWORD FormExStyle();

// A picture box's or form's device context: the box or form it belongs to.
void RegisterDeviceContext(HDC dc, Form* form, PictureBox* box);
void ForgetDeviceContext(HDC dc);
PictureBox* BoxOfDeviceContext(HDC dc);
Form* FormOfDeviceContext(HDC dc);

// Draws the pixels at (x, y) of `dc` with their alpha (Pixels_win.cpp).
void DrawPixels(HDC dc, int x, int y, const Pixels& pixels);
// Pixels made ready to draw with their alpha: a premultiplied DIB section, kept by the owner.
struct PreparedPixels {
    HBITMAP bitmap = nullptr;
    int width = 0, height = 0;
};
PreparedPixels PreparePixels(const Pixels& pixels);
void DrawPreparedPixels(HDC dc, int x, int y, const PreparedPixels& prepared);
// An icon of the pixels; nullptr for an empty picture.
HICON IconOfPixels(const Pixels& pixels);
// Pictures of windows as drawn now (FormImage_win.cpp): a form's client area with its controls,
// or a window with its frame and children. Every pixel opaque; empty when it cannot be drawn.
Pixels PictureOfClientArea(const Form& form);
Pixels PictureOfWindow(HWND window);

// Gives the control's window the font when it has another one; true when it did (the window is
// then repainted when `redraw`). On a hidden form the font waits (PlacePending).
bool ApplyWindowFont(Control::Impl& impl, HFONT font, bool redraw);
// Gives the control's window the place, font and visibility that wait for it.
void ApplyPending(Control::Impl& impl);
// Gives a hidden form's window and its controls' windows the caption, places, fonts and
// visibility that wait for them: before the form is shown, and before anything reads their
// windows' texts or places or draws them. PlaceAllPending does it for every form.
void PlacePending(const Form& form);
void PlaceAllPending();
// Gives the control's window the text when it shows another one.
void ApplyWindowText(Control::Impl& impl, const std::wstring& text);
// Marks the window to be painted again (its background erased first when `erase`), unless it is
// hidden (or on a hidden form): showing a window paints all of it.
void InvalidateShown(HWND window, bool erase = true);

// Paints what the form draws itself (labels, lines) on `dc`, its background included.
void PaintForm(const Form& form, HDC dc);
void NotifyPainted(const Form& form);

}  // namespace platform
