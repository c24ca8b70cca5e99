#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/TextMetrics.h"
#include "platform/system/SystemNameMacros.h"

// The few window-system calls of the program, on the toolkit's windows of this process.
// Handles are the hWnd / hDC values of forms and controls; 0 is no handle.
namespace platform {

// Window messages and notifications.
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kBnClicked = 0;
// Stock objects.
inline constexpr int32_t kDefaultGuiFont = 17;
// DrawText flags.
inline constexpr uint32_t kDtWordbreak = 0x0010;
inline constexpr uint32_t kDtCalcrect = 0x0400;

// The top-level window of this process whose caption is `caption` (any when empty is not
// given); 0 when there is none.
int32_t FindWindowByTitle(const std::string& caption);
// Raises and activates a top-level window; false for a handle that is not one.
bool BringWindowToFront(int32_t hwnd);
// Queues a command message for window `hwnd`: a click notification of control `controlId`
// runs that button's click from the loop. False when `hwnd` is not a window.
bool PostCommand(int32_t hwnd, int32_t controlId, int32_t notification, int32_t hwndControl);
int32_t ControlIdOf(int32_t hwnd);
int32_t ParentOf(int32_t hwnd);

// Thin shims with the platform's names.
int32_t FindWindowA(const char* className, const char* windowName);
int32_t SetForegroundWindow(int32_t hwnd);
int32_t PostMessageA(int32_t hwnd, uint32_t msg, int32_t wParam, int32_t lParam);
int32_t GetDlgCtrlID(int32_t hwnd);
int32_t GetParent(int32_t hwnd);
int32_t GetStockObject(int32_t object);
// Selects a font object into a device context; returns the one selected before (0 on error).
int32_t SelectObject(int32_t hdc, int32_t object);
// Copies the face name of the font selected in `hdc` into `buffer` (at most count - 1 bytes and
// a NUL); returns the bytes copied, 0 on error.
int32_t GetTextFaceA(int32_t hdc, int32_t count, char* buffer);
// Measures (DT_CALCRECT) or draws `text` in the font selected in `hdc`; returns the height.
int32_t DrawTextA(int32_t hdc, const std::string& text, PixelRect& rect, uint32_t format);

}  // namespace platform
