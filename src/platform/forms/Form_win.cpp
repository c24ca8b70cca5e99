#include "platform/forms/Form.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/TextMetrics.h"
#include "platform/forms/ToolkitForTesting.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Events.h"
#include "platform/system/MessageLoop_win.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

constexpr wchar_t kFormClass[] = L"JantrelForm";

// The toolkit's windows and the forms and controls they belong to. The toolkit asks for a
// window's owner with nearly every message that it handles; a table of this process answers
// without the window system (window properties are kept by the window manager, under Wine a
// wineserver request each).
enum class WindowKind { Form, Control };
struct WindowOwner {
    WindowKind kind;
    void* owner;
};
std::unordered_map<HWND, WindowOwner>& Owners() {
    static std::unordered_map<HWND, WindowOwner> owners;
    return owners;
}

void* OwnerOf(HWND window, WindowKind kind) {
    if (window == nullptr) return nullptr;
    const auto found = Owners().find(window);
    if (found == Owners().end()) return nullptr;
    // A window that the window system destroyed (not the toolkit) leaves its row until its form
    // or control lets go of it: the handle no longer names a window.
    if (!IsWindow(window)) {
        Owners().erase(found);
        return nullptr;
    }
    return found->second.kind == kind ? found->second.owner : nullptr;
}

std::function<void(Form&)>& FirstShownObserver() {
    static std::function<void(Form&)> observer;
    return observer;
}

std::function<void(const Form&)>& PaintObserver() {
    static std::function<void(const Form&)> observer;
    return observer;
}

// The forms that exist now, oldest first.
std::vector<Form*>& AllForms() {
    static std::vector<Form*> forms;
    return forms;
}

// By the handle's 32 significant bits: the program keeps a handle in 32 bits and gives it back
// sign-extended, which the system takes as the same handle.
std::map<int32_t, std::pair<Form*, PictureBox*>>& DeviceContexts() {
    static std::map<int32_t, std::pair<Form*, PictureBox*>> contexts;
    return contexts;
}

// The outer frame around a client area of one pixel by one, in pixels.
RECT FrameAround(bool controlBox) {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, FormStyle(controlBox), FALSE, FormExStyle());
    return r;
}

double FrameWidthTwips(bool controlBox) {
    const RECT r = FrameAround(controlBox);
    return (r.right - r.left) * TwipsPerPixelX();
}

double FrameHeightTwips(bool controlBox) {
    const RECT r = FrameAround(controlBox);
    return (r.bottom - r.top) * TwipsPerPixelY();
}

CommandButton* MarkedButton(const Form& form, bool isDefault) {
    for (Control* c : form.Controls()) {
        if (c->Kind() != ControlKind::CommandButton) continue;
        auto* button = static_cast<CommandButton*>(c);
        if ((isDefault ? button->Default() : button->Cancel()) && button->Visible() &&
            button->Enabled())
            return button;
    }
    return nullptr;
}

// The keys that the toolkit handles itself: Enter presses the focused button, else the default
// button (a form without one leaves Enter alone); Esc presses the cancel button; F1 asks for
// help. The dialog manager's IDOK and IDCANCEL would meet the controls' own ids 1 and 2.
bool HandleFormKey(Form& form, WPARAM key) {
    if (key == VK_RETURN) {
        Control* focused = ControlOfWindow(GetFocus());
        if (focused != nullptr && &focused->Parent() == &form &&
            focused->Kind() == ControlKind::CommandButton && focused->Visible() &&
            focused->Enabled()) {
            static_cast<CommandButton*>(focused)->RaiseClick();
            return true;
        }
        if (CommandButton* button = MarkedButton(form, true)) button->RaiseClick();
        return true;
    }
    if (key == VK_ESCAPE) {
        if (CommandButton* button = MarkedButton(form, false)) button->RaiseClick();
        return true;
    }
    if (key == VK_F1) {
        if (form.onHelpKey) {
            const auto handler = form.onHelpKey;
            handler();
        }
        return true;
    }
    return false;
}

bool IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) || message == WM_SYSCOMMAND;
}

// The loop's filter (MessageLoop_win.h): the input of a disabled form is dropped; the keys of a
// form's windows go to the toolkit's own keys, then to the dialog manager (Tab order, Space on
// buttons, access keys).
bool FilterMessage(MSG& message) {
    if (message.hwnd == nullptr || !IsInputMessage(message.message)) return false;
    Form* form = FormOfWindow(GetAncestor(message.hwnd, GA_ROOT));
    if (form == nullptr) return false;
    // Disabled in code, or by another form's modal showing.
    if (!form->Enabled() || !IsWindowEnabled(form->Internals().window)) return true;
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    const HWND window = form->Internals().window;
    if (message.message == WM_KEYDOWN && HandleFormKey(*form, message.wParam)) return true;
    if ((message.message == WM_KEYUP || message.message == WM_CHAR) &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE || message.wParam == VK_F1))
        return true;
    return IsDialogMessageW(window, &message) != FALSE;
}

void RunActivate(Form& form) {
    Form::Impl& impl = form.Internals();
    if (impl.active) return;
    impl.active = true;
    if (form.onActivate) {
        const auto handler = form.onActivate;
        handler();
    }
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Form* form = FormOfWindow(window);
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    const InWindowProcedure running;
    switch (message) {
        case WM_CLOSE: {
            // The program unloads its forms itself; a close request comes from the operator,
            // whose close box does nothing while the form is disabled.
            if (!form->Internals().controlBox || !form->Enabled()) return 0;
            if (form->onQueryUnload) {
                const auto handler = form->onQueryUnload;
                if (handler(UnloadReason::CloseBox)) return 0;
            }
            if (FormOfWindow(window) != form) return 0;
            ShowWindow(window, SW_HIDE);
            form->Internals().active = false;
            // The owner unloads the form once this message has returned.
            PostToLoop([window, form] {
                if (FormOfWindow(window) == form && form->onClosed) {
                    const auto handler = form->onClosed;
                    handler();
                }
            });
            return 0;
        }
        case WM_ACTIVATE: {
            Form::Impl& impl = form->Internals();
            if (LOWORD(wParam) == WA_INACTIVE) {
                impl.active = false;
                const HWND focus = GetFocus();
                if (focus != nullptr && IsChild(window, focus)) impl.lastFocus = focus;
                return 0;
            }
            // The focus goes back to the control that had it, else to the first in Tab order.
            HWND focus = impl.lastFocus;
            if (focus == nullptr || !IsWindow(focus) || !IsChild(window, focus) ||
                !IsWindowVisible(focus) || !IsWindowEnabled(focus))
                focus = GetNextDlgTabItem(window, nullptr, FALSE);
            SetFocus(focus != nullptr ? focus : window);
            RunActivate(*form);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            PaintForm(*form, dc);
            EndPaint(window, &paint);
            NotifyPainted(*form);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintForm(*form, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_COMMAND: {
            // A button's click, from the button itself or posted by the program.
            if (HIWORD(wParam) != BN_CLICKED) return 0;
            const auto id = static_cast<int32_t>(LOWORD(wParam));
            for (Control* c : form->Controls()) {
                if (c->ControlId() != id || c->Kind() != ControlKind::CommandButton) continue;
                if (lParam != 0 && c->hWnd() != HandleValue(reinterpret_cast<HWND>(lParam)))
                    continue;
                static_cast<CommandButton*>(c)->RaiseClick();
                break;
            }
            return 0;
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            Control* c = ControlOfWindow(reinterpret_cast<HWND>(lParam));
            if (c == nullptr) break;
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ToColorRef(c->ForeColor()));
            SetBkColor(dc, ToColorRef(c->BackColor()));
            return reinterpret_cast<LRESULT>(BrushOf(c->BackColor()));
        }
        case WM_SETCURSOR:
            if (GetMousePointer() != MousePointer::Default && LOWORD(lParam) == HTCLIENT) {
                SetCursor(SystemPointer(GetMousePointer() == MousePointer::ArrowHourglass));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterFormClass() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    // A device context of its own: the form's hDC keeps its font between calls.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = &FormProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = SystemPointer(false);
    windowClass.lpszClassName = kFormClass;
    RegisterClassExW(&windowClass);
    SetMessageFilter(&FilterMessage);
}

}  // namespace

// ---- windows of the toolkit ----

Form* FormOfWindow(HWND window) {
    return static_cast<Form*>(OwnerOf(window, WindowKind::Form));
}

Control* ControlOfWindow(HWND window) {
    return static_cast<Control*>(OwnerOf(window, WindowKind::Control));
}

void AttachControl(HWND window, Control* control) {
    Owners()[window] = WindowOwner{WindowKind::Control, control};
}

void DetachWindow(HWND window) {
    Owners().erase(window);
}

DWORD FormStyle(bool controlBox) {
    return WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN | (controlBox ? WS_SYSMENU : 0);
}

DWORD FormExStyle() {
    return WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}

void RegisterDeviceContext(HDC dc, Form* form, PictureBox* box) {
    DeviceContexts()[HandleValue(dc)] = {form, box};
}

void ForgetDeviceContext(HDC dc) {
    DeviceContexts().erase(HandleValue(dc));
}

PictureBox* BoxOfDeviceContext(HDC dc) {
    const auto found = DeviceContexts().find(HandleValue(dc));
    return found == DeviceContexts().end() ? nullptr : found->second.second;
}

Form* FormOfDeviceContext(HDC dc) {
    const auto found = DeviceContexts().find(HandleValue(dc));
    return found == DeviceContexts().end() ? nullptr : found->second.first;
}

void NotifyPainted(const Form& form) {
    if (PaintObserver()) PaintObserver()(form);
}

void SetPaintObserver(std::function<void(const Form&)> observer) {
    PaintObserver() = std::move(observer);
}

void Form::SetFirstShownObserver(std::function<void(Form&)> observer) {
    FirstShownObserver() = std::move(observer);
}

std::vector<Form*> Form::OpenForms() {
    return AllForms();
}

// ---- the form ----

Form::Form(std::string name, double clientWidth, double clientHeight, bool controlBox)
    : m_sName(std::move(name)),
      m_BackColor(SystemColor::ButtonFace),
      m_Font(ControlFont{"MS Sans Serif", 8.25, false, false}),
      m_bControlBox(controlBox),
      m_ScaleWidth(clientWidth),
      m_ScaleHeight(clientHeight),
      m_Impl(new Impl) {
    RegisterFormClass();
    m_Impl->controlBox = controlBox;
    // The window's text is the form's name until the program gives it a caption.
    const HWND window = CreateWindowExW(FormExStyle(), kFormClass, WideFromUtf8(m_sName).c_str(),
                                        FormStyle(controlBox), 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    m_Impl->window = window;
    if (window != nullptr) {
        Owners()[window] = WindowOwner{WindowKind::Form, this};
        // Without a control box the frame has no system menu; a dialog frame shows no icon.
        HDC dc = GetDC(window);
        m_hDC = HandleValue(dc);
        RegisterDeviceContext(dc, this, nullptr);
        SelectObject(dc, FontOf(m_Font));
    }
    m_hWnd = HandleValue(window);
    AllForms().push_back(this);
    m_sCaption = m_sName;
    ApplyGeometry();
}

Form::~Form() {
    const HWND window = m_Impl->window;
    AllForms().erase(std::remove(AllForms().begin(), AllForms().end(), this), AllForms().end());
    if (window != nullptr) {
        ShowWindow(window, SW_HIDE);
        DetachWindow(window);
    }
    m_ControlOrder.clear();
    m_Controls.clear();
    ForgetDeviceContext(DcOfValue(m_hDC));
    // A window procedure of the toolkit may be running now (a click that unloads the form): the
    // loop destroys the window, with its child windows, once it has returned.
    const HICON icon = m_Impl->icon;
    const auto destroy = [window, icon] {
        if (window != nullptr) DestroyWindow(window);
        if (icon != nullptr) DestroyIcon(icon);
    };
    if (InWindowProcedure::Depth() > 0) {
        PostToLoop(destroy);
    } else {
        destroy();
    }
}

void Form::SetCaption(std::string caption) {
    m_sCaption = std::move(caption);
    // A hidden form's window takes its text when it is shown or read (PlacePending).
    m_Impl->captionPending = true;
    if (m_Impl->window != nullptr && IsWindowVisible(m_Impl->window)) PlacePending(*this);
}

void Form::SetIcon(BuiltInImage icon) {
    const HWND window = m_Impl->window;
    if (window == nullptr) return;
    const Pixels picture = BuiltInPixels(icon);
    HICON made = IconOfPixels(
        TransparentBuiltInPixels(icon, picture.width, picture.height, kBuiltInMaskArgb & 0xFFFFFF));
    if (made == nullptr) return;
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made));
    if (m_Impl->icon != nullptr) DestroyIcon(m_Impl->icon);
    m_Impl->icon = made;
}

void Form::SetBackColor(Color c) {
    m_BackColor = c;
    InvalidateShown(m_Impl->window);
}

namespace {
// The form's device context holds the form's font, which follows a change of the font; a font
// that the program selected there instead stays: it is the program's to give back.
void ApplyFormFont(const Form& form, const ControlFont& before) {
    const HDC dc = DcOfValue(form.hDC());
    if (dc != nullptr && HandleValue(GetCurrentObject(dc, OBJ_FONT)) == HandleValue(FontOf(before)))
        SelectObject(dc, FontOf(form.Font()));
    InvalidateShown(form.Internals().window);
}
}  // namespace

void Form::SetFontName(const std::string& name) {
    const ControlFont before = m_Font;
    m_Font.name = name;
    ApplyFormFont(*this, before);
}

void Form::SetFontSize(double points) {
    const ControlFont before = m_Font;
    if (points > 0) m_Font.size = points;
    ApplyFormFont(*this, before);
}

void Form::SetFontBold(bool bold) {
    const ControlFont before = m_Font;
    m_Font.bold = bold;
    ApplyFormFont(*this, before);
}

void Form::SetFontItalic(bool italic) {
    const ControlFont before = m_Font;
    m_Font.italic = italic;
    ApplyFormFont(*this, before);
}

double Form::Width() const {
    return m_ScaleWidth + FrameWidthTwips(m_bControlBox);
}

double Form::Height() const {
    return m_ScaleHeight + FrameHeightTwips(m_bControlBox);
}

void Form::Move(double left, double top) {
    m_Left = left;
    m_Top = top;
    ApplyGeometry();
}

void Form::Move(double left, double top, double width, double height) {
    m_Left = left;
    m_Top = top;
    m_ScaleWidth = std::max(0.0, width - FrameWidthTwips(m_bControlBox));
    m_ScaleHeight = std::max(0.0, height - FrameHeightTwips(m_bControlBox));
    ApplyGeometry();
}

void Form::ApplyGeometry() {
    const HWND window = m_Impl->window;
    if (window == nullptr) return;
    // The client area is the size asked for; the frame is the system's around it.
    RECT r{0, 0, ToPixelsX(m_ScaleWidth), ToPixelsY(m_ScaleHeight)};
    AdjustWindowRectEx(&r, FormStyle(m_bControlBox), FALSE, FormExStyle());
    m_Impl->frame = RECT{ToPixelsX(m_Left), ToPixelsY(m_Top), r.right - r.left, r.bottom - r.top};
    m_Impl->framePending = true;
    // A hidden form is placed when it is shown or read (PlacePending).
    if (IsWindowVisible(window)) PlacePending(*this);
}

void PlacePending(const Form& form) {
    Form::Impl& impl = form.Internals();
    if (impl.window == nullptr) return;
    if (impl.captionPending) {
        impl.captionPending = false;
        SetWindowTextW(impl.window, WideFromUtf8(form.Caption()).c_str());
    }
    if (impl.framePending) {
        impl.framePending = false;
        const UINT redraw = IsWindowVisible(impl.window) ? 0 : SWP_NOREDRAW;
        SetWindowPos(impl.window, nullptr, impl.frame.left, impl.frame.top, impl.frame.right,
                     impl.frame.bottom, SWP_NOZORDER | SWP_NOACTIVATE | redraw);
    }
    for (Control* c : form.Controls()) ApplyPending(c->Internals());
}

void PlaceAllPending() {
    for (const Form* form : AllForms()) PlacePending(*form);
}

Control* Form::FindControl(const std::string& name, int16_t index) const {
    for (Control* c : m_ControlOrder)
        if (c->Name() == name && c->Index() == index) return c;
    return nullptr;
}

void Form::AddControl(std::unique_ptr<Control> c) {
    // The identifier was given to the control's window when it was made (see Control's
    // constructor): the next one of this form.
    c->m_lControlId = m_lNextControlId++;
    m_Impl->nextControlId = m_lNextControlId;
    if (const HWND window = c->Internals().window) {
        if (GetDlgCtrlID(window) != c->m_lControlId)
            SetWindowLongPtrW(window, GWLP_ID, c->m_lControlId);
        c->m_hWnd = HandleValue(window);
    }
    m_ControlOrder.push_back(c.get());
    m_Controls.push_back(std::move(c));
}

bool Form::Visible() const {
    return m_Impl->window != nullptr && IsWindowVisible(m_Impl->window);
}

bool Form::Enabled() const {
    return m_Impl->window != nullptr && !m_Impl->disabled;
}

void Form::SetEnabled(bool enabled) {
    // The window stays enabled, so that its controls keep their looks; the loop's filter drops
    // the form's input instead.
    m_Impl->disabled = !enabled;
}

void Form::Show() {
    const HWND window = m_Impl->window;
    if (window == nullptr) return;
    PlacePending(*this);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    UpdateWindow(window);
    if (FormOfWindow(window) != this) return;
    // Showing activates the form at once; the system's own activation, when it follows, finds
    // it active already.
    RunActivate(*this);
    // Last: the observer may unload this form.
    if (FormOfWindow(window) == this && !m_Impl->firstShownReported && FirstShownObserver()) {
        m_Impl->firstShownReported = true;
        const auto observer = FirstShownObserver();
        observer(*this);
    }
}

void Form::ShowModal() {
    const HWND window = m_Impl->window;
    if (window == nullptr) return;
    // The other forms of the program take no input meanwhile.
    std::vector<HWND> disabled;
    for (Form* other : AllForms()) {
        const HWND w = other->Internals().window;
        if (other != this && w != nullptr && IsWindowEnabled(w)) {
            EnableWindow(w, FALSE);
            disabled.push_back(w);
        }
    }
    Show();
    // This object may be destroyed while the loop runs: look only at the window from here on.
    while (FormOfWindow(window) == this && IsWindowVisible(window)) WaitForEvents();
    for (HWND w : disabled)
        if (FormOfWindow(w) != nullptr) EnableWindow(w, TRUE);
}

void Form::Hide() {
    if (m_Impl->window) ShowWindow(m_Impl->window, SW_HIDE);
    m_Impl->active = false;
}

void Form::Activate() {
    if (m_Impl->window == nullptr) return;
    SetForegroundWindow(m_Impl->window);
    SetActiveWindow(m_Impl->window);
}

}  // namespace platform
