// The handles of the toolkit's windows and device contexts: small numbers that stand for a
// form, a control or a drawing surface, as window handles do.
#include <map>
#include <vector>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

struct WindowEntry {
    QPointer<QWidget> widget;
    Form* form = nullptr;
    Control* control = nullptr;
};

std::map<int32_t, WindowEntry>& Windows() {
    static std::map<int32_t, WindowEntry> windows;
    return windows;
}

std::map<int32_t, DeviceContext>& DeviceContexts() {
    static std::map<int32_t, DeviceContext> contexts;
    return contexts;
}

// Handles are never reused while the process runs, so a stale handle finds nothing.
int32_t NextHandle() {
    static int32_t next = 0x00010000;
    next += 4;
    return next;
}

}  // namespace

int32_t NewWindowHandle(QWidget* widget, Form* form, Control* control) {
    const int32_t h = NextHandle();
    Windows()[h] = WindowEntry{widget, form, control};
    return h;
}

void ReleaseWindowHandle(int32_t hwnd) {
    Windows().erase(hwnd);
}

QWidget* WindowOfHandle(int32_t hwnd) {
    const auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second.widget.data();
}

Form* FormOfHandle(int32_t hwnd) {
    const auto it = Windows().find(hwnd);
    return it == Windows().end() || !it->second.widget ? nullptr : it->second.form;
}

std::vector<Form*> Form::OpenForms() {
    std::vector<Form*> forms;
    for (const auto& [handle, entry] : Windows()) {
        if (entry.widget && entry.form != nullptr && entry.control == nullptr)
            forms.push_back(entry.form);
    }
    return forms;
}

Control* ControlOfHandle(int32_t hwnd) {
    const auto it = Windows().find(hwnd);
    return it == Windows().end() || !it->second.widget ? nullptr : it->second.control;
}

int32_t NewDeviceContext(Form* form, PictureBox* box) {
    const int32_t h = NextHandle();
    DeviceContexts()[h] = DeviceContext{form, box, 0};
    return h;
}

void ReleaseDeviceContext(int32_t hdc) {
    DeviceContexts().erase(hdc);
}

DeviceContext* DeviceContextOf(int32_t hdc) {
    const auto it = DeviceContexts().find(hdc);
    return it == DeviceContexts().end() ? nullptr : &it->second;
}

}  // namespace platform
