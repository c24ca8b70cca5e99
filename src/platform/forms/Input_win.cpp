#include "platform/forms/Input.h"

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/MessageLoop_win.h"

namespace platform {

namespace {

// The system gives no input to a disabled window, nor to the children of a disabled window.
bool TakesInput(HWND window) {
    for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
        if (!IsWindowEnabled(w)) return false;
        if (w == GetAncestor(window, GA_ROOT)) break;
    }
    return true;
}

// Hands one message of a person's input to the loop's step for each message it takes.
void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr || !TakesInput(window)) return;
    // The windows handle the input where the program placed them.
    PlaceAllPending();
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    GetCursorPos(&msg.pt);
    HandleMessage(msg);
}

void SendMouse(Control& c, UINT message, double x, double y, WPARAM buttons) {
    const HWND window = c.Internals().window;
    if (window == nullptr) return;
    PlaceAllPending();
    POINT at{static_cast<LONG>(x / TwipsPerPixelX()), static_cast<LONG>(y / TwipsPerPixelY())};
    // A window that holds the mouse capture receives every mouse message.
    HWND target = window;
    if (const HWND capture = GetCapture(); capture != nullptr) {
        ClientToScreen(window, &at);
        ScreenToClient(capture, &at);
        target = capture;
    }
    Deliver(target, message, buttons,
            MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(at.x)),
                       static_cast<WORD>(static_cast<SHORT>(at.y))));
}

UINT VirtualKey(Key key) {
    switch (key) {
        case Key::Enter:
            return VK_RETURN;
        case Key::Escape:
            return VK_ESCAPE;
        case Key::Tab:
            return VK_TAB;
        case Key::Space:
            return VK_SPACE;
        case Key::F1:
            return VK_F1;
    }
    return 0;
}

}  // namespace

void MousePress(Control& c, double x, double y) {
    SendMouse(c, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
}

void MouseMoveTo(Control& c, double x, double y) {
    SendMouse(c, WM_MOUSEMOVE, x, y, MK_LBUTTON);
}

void MouseRelease(Control& c, double x, double y) {
    SendMouse(c, WM_LBUTTONUP, x, y, 0);
}

void MouseClick(Control& c) {
    const double x = c.Width() / 2, y = c.Height() / 2;
    MousePress(c, x, y);
    MouseRelease(c, x, y);
}

void PressKey(Form& f, Key key) {
    const HWND form = f.Internals().window;
    if (form == nullptr) return;
    HWND target = GetFocus();
    if (target == nullptr || (target != form && !IsChild(form, target))) target = form;
    const UINT vk = VirtualKey(key);
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    Deliver(target, WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(scan) << 16));
    // The press may have unloaded the form.
    if (!IsWindow(target)) return;
    Deliver(target, WM_KEYUP, vk,
            1 | (static_cast<LPARAM>(scan) << 16) | (static_cast<LPARAM>(3) << 30));
}

void PressCloseBox(Form& f) {
    // The close box's command, as the frame sends it when the operator clicks the box.
    Deliver(f.Internals().window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace platform
