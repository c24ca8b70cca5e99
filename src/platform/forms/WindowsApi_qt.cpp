/*
 * Carries out the program's window-system calls on Qt. Handles are the toolkit's own numbers. A
 * WM_COMMAND click is queued to the loop, which raises the matching button's Click. A device
 * context records one selected font: either the handle returned for the default GUI font, or its
 * owner's font, known by the context's own handle. Text is measured with MeasureText for any
 * context and drawn only on picture boxes.
 */
#include "platform/forms/WindowsApi.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/forms/CommandButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ToolkitInternal.h"
#include "platform/system/Events.h"

namespace platform {

namespace {

// The handle that stands for the stock default GUI font.
constexpr int32_t kStockGuiFont = 0x0A000017;

// A top-level window is a handle that resolves to a form and not to a control.
bool IsTopLevel(int32_t hwnd) {
    return FormOfHandle(hwnd) != nullptr && ControlOfHandle(hwnd) == nullptr;
}

// The font that a device context draws with now.
ControlFont SelectedFont(const DeviceContext& dc) {
    // A selected stock font comes first; then the box's font before the form's. A context with
    // neither owner uses the default GUI font.
    if (dc.selectedFont == kStockGuiFont) return DefaultGuiFont();
    if (dc.box != nullptr) return dc.box->Font();
    if (dc.form != nullptr) return dc.form->Font();
    return DefaultGuiFont();
}

}  // namespace

// Matches titles exactly and returns the first match in topLevelWidgets order. Top-level widgets
// that are not form windows, or have no owner, are skipped.
int32_t FindWindowByTitle(const std::string& caption) {
    const QString title = QString::fromStdString(caption);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = dynamic_cast<FormWidget*>(w);
        if (form == nullptr || form->owner == nullptr) continue;
        if (form->windowTitle() == title) return form->owner->hWnd();
    }
    return 0;
}

bool BringWindowToFront(int32_t hwnd) {
    if (!IsTopLevel(hwnd)) return false;
    QWidget* w = WindowOfHandle(hwnd);
    // raise() is skipped on the offscreen platform. activateWindow still runs and the result is
    // true.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
    return true;
}

bool PostCommand(int32_t hwnd, int32_t controlId, int32_t notification, int32_t hwndControl) {
    // Only checks that the handle is a window now. The queued task resolves the form again when it
    // runs, so a form unloaded in between is ignored.
    if (WindowOfHandle(hwnd) == nullptr) return false;
    PostToLoop([hwnd, controlId, notification, hwndControl] {
        Form* form = FormOfHandle(hwnd);
        // Other notifications are dropped at run time, after posting has already returned true.
        if (form == nullptr || notification != static_cast<int32_t>(kBnClicked)) return;
        for (Control* c : form->Controls()) {
            if (c->ControlId() != controlId || c->Kind() != ControlKind::CommandButton) continue;
            // A zero hwndControl matches any button with the id; otherwise the first button with
            // both the id and the handle gets the click.
            if (hwndControl != 0 && c->hWnd() != hwndControl) continue;
            static_cast<CommandButton*>(c)->RaiseClick();
            return;
        }
    });
    return true;
}

int32_t ControlIdOf(int32_t hwnd) {
    Control* c = ControlOfHandle(hwnd);
    // A form's handle, or any unknown one, gives 0.
    return c ? c->ControlId() : 0;
}

int32_t ParentOf(int32_t hwnd) {
    Control* c = ControlOfHandle(hwnd);
    return c ? c->Parent().hWnd() : 0;
}

// The class name is ignored; a null window name finds nothing.
int32_t FindWindowA(const char* /*className*/, const char* windowName) {
    if (windowName == nullptr) return 0;
    return FindWindowByTitle(windowName);
}

int32_t SetForegroundWindow(int32_t hwnd) {
    return BringWindowToFront(hwnd) ? 1 : 0;
}

int32_t PostMessageA(int32_t hwnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    // Any other message is dropped. It reports 1 whenever the handle is a window, as if the post
    // had succeeded.
    if (msg != kWmCommand) return WindowOfHandle(hwnd) != nullptr ? 1 : 0;
    // Taken as unsigned so the high half shifts down without sign extension. For example, wParam
    // 0x00000005 gives id 5 and notification 0, a click.
    const auto w = static_cast<uint32_t>(wParam);
    return PostCommand(hwnd, static_cast<int32_t>(w & 0xFFFF), static_cast<int32_t>(w >> 16),
                       lParam)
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
    return object == kDefaultGuiFont ? kStockGuiFont : 0;
}

int32_t SelectObject(int32_t hdc, int32_t object) {
    DeviceContext* dc = DeviceContextOf(hdc);
    // Only 0, the stock GUI font or the context's own handle (its owner's font) can be selected.
    // Both 0 and the handle store 0.
    if (dc == nullptr || (object != 0 && object != kStockGuiFont && object != hdc)) return 0;
    // For example, after selecting the stock font into a fresh context, the call returns hdc;
    // selecting hdc again then returns the stock handle.
    const int32_t previous = dc->selectedFont == 0 ? hdc : dc->selectedFont;
    // A device context's own font is known by the context's handle.
    dc->selectedFont = object == hdc ? 0 : object;
    return previous;
}

int32_t GetTextFaceA(int32_t hdc, int32_t count, char* buffer) {
    DeviceContext* dc = DeviceContextOf(hdc);
    if (dc == nullptr || buffer == nullptr || count <= 0) return 0;
    const ControlFont font = SelectedFont(*dc);
    // The face the font really resolves to.
    const std::string face = dc->selectedFont == kStockGuiFont
                                 ? font.name
                                 : QFontInfo(ToQFont(font)).family().toStdString();
    // For example, the face "Arial" with count 4 copies "Ari" plus a NUL and returns 3; a count of
    // 1 gives an empty string.
    const auto n = static_cast<std::size_t>(
        std::min<int64_t>(static_cast<int64_t>(face.size()), static_cast<int64_t>(count) - 1));
    std::memcpy(buffer, face.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

int32_t DrawTextA(int32_t hdc, const std::string& text, PixelRect& rect, uint32_t format) {
    DeviceContext* dc = DeviceContextOf(hdc);
    if (dc == nullptr) return 0;
    const bool wordBreak = (format & kDtWordbreak) != 0;
    const ControlFont font = SelectedFont(*dc);
    // Measured before the branch, so measuring and drawing return the same height for the same
    // rectangle width.
    const PixelRect extent = MeasureText(font, text, rect.Width(), wordBreak);
    if (format & kDtCalcrect) {
        // Left and top are kept; right and bottom grow or shrink to the measured extent.
        rect.right = rect.left + extent.Width();
        rect.bottom = rect.top + extent.Height();
        return extent.Height();
    }
    // A form's context draws nothing here but still returns the height.
    if (dc->box != nullptr) dc->box->DrawText(text, rect, wordBreak);
    return extent.Height();
}

}  // namespace platform
