/*
 * Implements the same TextBox over a Win32 EDIT child window, converting text between UTF-8 and
 * UTF-16. The selection is read with EM_GETSEL and set with EM_SETSEL. Without a window, the text
 * is empty, the selection is 0 and the setters do nothing.
 */
#include "platform/forms/TextBox.h"

#include <vector>

#include "platform/forms/Form.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

std::wstring WindowText(HWND window) {
    if (window == nullptr) return {};
    // The buffer holds the reported length plus the terminator; only the n characters actually
    // copied are kept.
    const int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    const int n = GetWindowTextW(window, buffer.data(), length + 1);
    // A failed read returns 0, giving an empty string.
    return std::wstring(buffer.data(), static_cast<size_t>(n > 0 ? n : 0));
}

// The selection in UTF-16 positions.
std::pair<DWORD, DWORD> Selection(HWND window) {
    // Zeroed so that a missing window reports an empty selection at 0.
    DWORD start = 0, end = 0;
    if (window != nullptr)
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

}  // namespace

TextBox::TextBox(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::TextBox, std::move(name), index) {
    // ES_AUTOHSCROLL lets typing scroll past the visible width instead of stopping there.
    MakeChildWindow(parent, this, L"EDIT", ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE);
    Apply();
}

std::string TextBox::Text() const {
    return Utf8FromWide(WindowText(Internals().window));
}

void TextBox::SetText(const std::string& text) {
    if (const HWND window = Internals().window) SetWindowTextW(window, WideFromUtf8(text).c_str());
}

// Selections count UTF-16 units, as the system's edit control and the program's texts do.
int32_t TextBox::SelStart() const {
    return static_cast<int32_t>(Selection(Internals().window).first);
}

int32_t TextBox::SelLength() const {
    const auto [start, end] = Selection(Internals().window);
    // EM_GETSEL reports start no later than end, so the difference is the selected count.
    return static_cast<int32_t>(end - start);
}

void TextBox::SetSelStart(int32_t start) {
    // Equal start and end place the caret with nothing selected.
    if (const HWND window = Internals().window)
        SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(start), start);
}

void TextBox::SetSelLength(int32_t length) {
    const HWND window = Internals().window;
    if (window == nullptr) return;
    // The current start, so SetSelStart(4) then SetSelLength(3) selects units 4 to 6.
    const auto start = static_cast<int32_t>(Selection(window).first);
    // Negative lengths clamp to 0, leaving a caret at the start.
    SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(start), start + (length > 0 ? length : 0));
}

}  // namespace platform
