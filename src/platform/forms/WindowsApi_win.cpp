#include "platform/forms/WindowsApi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/forms/PictureBox.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

// The system's own calls, on the toolkit's windows of this process: window handles are the real
// ones, and so are the device contexts and the stock font.
namespace platform {

namespace {

bool IsForm(int32_t hwnd) {
    return FormOfWindow(WindowOfValue(hwnd)) != nullptr;
}

}  // namespace

int32_t FindWindowByTitle(const std::string& caption) {
    // Only this process's forms: a window of another program with the same caption is not ours.
    const std::wstring title = WideFromUtf8(caption);
    for (Form* form : Form::OpenForms()) {
        const HWND window = form->Internals().window;
        if (window == nullptr) continue;
        PlacePending(*form);
        const int length = GetWindowTextLengthW(window);
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
        const int n = GetWindowTextW(window, buffer.data(), length + 1);
        if (std::wstring(buffer.data(), static_cast<size_t>(n > 0 ? n : 0)) == title)
            return form->hWnd();
    }
    return 0;
}

bool BringWindowToFront(int32_t hwnd) {
    if (!IsForm(hwnd)) return false;
    const HWND window = WindowOfValue(hwnd);
    ::SetForegroundWindow(window);
    ::SetActiveWindow(window);
    return true;
}

bool PostCommand(int32_t hwnd, int32_t controlId, int32_t notification, int32_t hwndControl) {
    const HWND window = WindowOfValue(hwnd);
    if (hwnd == 0 || !IsWindow(window)) return false;
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(controlId), static_cast<WORD>(notification));
    return ::PostMessageW(window, WM_COMMAND, wParam,
                          reinterpret_cast<LPARAM>(WindowOfValue(hwndControl))) != FALSE;
}

int32_t ControlIdOf(int32_t hwnd) {
    if (hwnd == 0) return 0;
    return ::GetDlgCtrlID(WindowOfValue(hwnd));
}

int32_t ParentOf(int32_t hwnd) {
    if (hwnd == 0) return 0;
    return HandleValue(::GetParent(WindowOfValue(hwnd)));
}

int32_t FindWindowA(const char* /*className*/, const char* windowName) {
    if (windowName == nullptr) return 0;
    return FindWindowByTitle(windowName);
}

int32_t SetForegroundWindow(int32_t hwnd) {
    return BringWindowToFront(hwnd) ? 1 : 0;
}

int32_t PostMessageA(int32_t hwnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    if (hwnd == 0) return 0;
    return ::PostMessageW(WindowOfValue(hwnd), msg,
                          static_cast<WPARAM>(static_cast<uint32_t>(wParam)),
                          static_cast<LPARAM>(lParam)) != FALSE
               ? 1
               : 0;
}

int32_t GetDlgCtrlID(int32_t hwnd) {
    return ControlIdOf(hwnd);
}

int32_t GetParent(int32_t hwnd) {
    return ParentOf(hwnd);
}

int32_t GetStockObject(int32_t object) {
    return HandleValue(::GetStockObject(object));
}

int32_t SelectObject(int32_t hdc, int32_t object) {
    if (hdc == 0 || object == 0) return 0;
    const HDC dc = DcOfValue(hdc);
    HGDIOBJ chosen = reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(object));
    // A form's font given back to the form's device context is the form's font as it is now:
    // the form's font may have changed while the program had its own selected.
    if (const Form* form = FormOfDeviceContext(dc);
        form != nullptr && BoxOfDeviceContext(dc) == nullptr && IsToolkitFont(chosen))
        chosen = FontOf(form->Font());
    return HandleValue(::SelectObject(dc, chosen));
}

int32_t GetTextFaceA(int32_t hdc, int32_t count, char* buffer) {
    if (hdc == 0 || buffer == nullptr || count <= 0) return 0;
    wchar_t face[LF_FACESIZE] = {};
    const int n = ::GetTextFaceW(DcOfValue(hdc), LF_FACESIZE, face);
    if (n <= 0) return 0;
    const std::string text = Utf8FromWide(std::wstring_view(face, static_cast<size_t>(n - 1)));
    // At most count - 1 bytes, never cutting a character.
    size_t length = std::min(text.size(), static_cast<size_t>(count) - 1);
    while (length > 0 && length < text.size() &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int32_t>(length);
}

int32_t DrawTextA(int32_t hdc, const std::string& text, PixelRect& rect, uint32_t format) {
    if (hdc == 0) return 0;
    HDC dc = DcOfValue(hdc);
    const bool wordBreak = (format & DT_WORDBREAK) != 0;
    // A picture box's drawing goes to its paint or its kept picture.
    if (!(format & DT_CALCRECT)) {
        if (PictureBox* box = BoxOfDeviceContext(dc)) {
            box->DrawText(text, rect, wordBreak);
            return box->MeasureText(text, rect.Width(), wordBreak).Height();
        }
    }
    const std::wstring wide = WideFromUtf8(text);
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    UINT flags = format | DT_NOPREFIX;
    if (wordBreak) flags |= DT_EDITCONTROL;
    const int height = ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, flags);
    if (format & DT_CALCRECT) {
        rect.right = r.right;
        rect.bottom = r.bottom;
    }
    return height;
}

}  // namespace platform
