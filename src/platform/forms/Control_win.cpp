#include "platform/forms/Control.h"

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/ToolkitInternal_win.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

// The fonts of new forms and controls, as a form designer gives them.
ControlFont DesignFont() {
    return ControlFont{"MS Sans Serif", 8.25, false, false};
}

void InvalidateForm(const Form& form) {
    InvalidateShown(form.Internals().window);
}

}  // namespace

void InvalidateShown(HWND window, bool erase) {
    if (window != nullptr && IsWindowVisible(window))
        InvalidateRect(window, nullptr, erase ? TRUE : FALSE);
}

bool ApplyWindowFont(Control::Impl& impl, HFONT font, bool redraw) {
    if (impl.window == nullptr || font == impl.font) return false;
    impl.font = font;
    impl.fontPending = true;
    impl.fontRedraw = redraw;
    if (IsWindowVisible(impl.form)) ApplyPending(impl);
    return true;
}

void ApplyPending(Control::Impl& impl) {
    if (impl.window == nullptr) return;
    if (impl.placePending) {
        impl.placePending = false;
        // On a hidden form nothing is drawn yet: showing the form paints all of it.
        const UINT redraw = IsWindowVisible(impl.form) ? 0 : SWP_NOREDRAW;
        SetWindowPos(impl.window, nullptr, impl.place.left, impl.place.top, impl.place.right,
                     impl.place.bottom, SWP_NOZORDER | SWP_NOACTIVATE | redraw);
    }
    if (impl.fontPending) {
        impl.fontPending = false;
        // A hidden window is painted whole when it is shown.
        const bool redraw = impl.fontRedraw && IsWindowVisible(impl.window);
        SendMessageW(impl.window, WM_SETFONT, reinterpret_cast<WPARAM>(impl.font),
                     redraw ? TRUE : FALSE);
    }
    const bool shown = (GetWindowLongW(impl.window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != impl.visible) ShowWindow(impl.window, impl.visible ? SW_SHOWNA : SW_HIDE);
}

void ApplyWindowText(Control::Impl& impl, const std::wstring& text) {
    if (impl.window == nullptr || (impl.textSet && text == impl.text)) return;
    SetWindowTextW(impl.window, text.c_str());
    impl.text = text;
    impl.textSet = true;
}

HWND MakeChildWindow(const Form& parent, Control* control, const wchar_t* windowClass, DWORD style,
                     DWORD exStyle) {
    // The identifier that the form gives the control next (Form::AddControl).
    const auto id = static_cast<intptr_t>(parent.Internals().nextControlId);
    const HWND window = CreateWindowExW(
        exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
        parent.Internals().window, reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    if (window != nullptr) AttachControl(window, control);
    Control::Impl& impl = control->Internals();
    impl.window = window;
    impl.form = parent.Internals().window;
    // Made with an empty text.
    impl.textSet = true;
    return window;
}

Control::Control(Form& parent, ControlKind kind, std::string name, int16_t index)
    : m_Parent(parent),
      m_Kind(kind),
      m_sName(std::move(name)),
      m_iIndex(index),
      m_BackColor(kind == ControlKind::TextBox ? SystemColor::WindowBackground
                                               : SystemColor::ButtonFace),
      m_ForeColor(kind == ControlKind::Line ? SystemColor::WindowText : SystemColor::ButtonText),
      m_Font(DesignFont()),
      m_Impl(new Impl) {}

Control::~Control() {
    if (const HWND window = m_Impl->window) {
        // The form's window destroys its child windows; until then this one is hidden and no
        // longer leads to this object, and the focus moves to the form. A form that is being
        // destroyed is hidden first, which has hidden this window and taken the focus away.
        if (IsWindowVisible(window)) {
            if (GetFocus() == window) ::SetFocus(m_Parent.Internals().window);
            ShowWindow(window, SW_HIDE);
        }
        DetachWindow(window);
    }
    if (m_Impl->canvasDc != nullptr) {
        SelectObject(m_Impl->canvasDc, m_Impl->canvasOld);
        DeleteDC(m_Impl->canvasDc);
    }
    if (m_Impl->canvas != nullptr) DeleteObject(m_Impl->canvas);
    if (m_Kind == ControlKind::Label || m_Kind == ControlKind::Line) InvalidateForm(m_Parent);
}

void Control::SetEnabled(bool enabled) {
    m_bEnabled = enabled;
    // A control that is disabled while it has the focus takes the focus with it: the form keeps
    // it, so that Enter or Space press nothing that the operator did not choose.
    if (const HWND window = m_Impl->window; !enabled && window != nullptr && GetFocus() == window)
        ::SetFocus(m_Parent.Internals().window);
    Apply();
}

void Control::SetFocus() {
    if (m_Impl->window) ::SetFocus(m_Impl->window);
}

void Control::Refresh() {
    if (const HWND window = m_Impl->window) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    } else if (const HWND form = m_Parent.Internals().window) {
        RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void Control::Apply() {
    const HWND window = m_Impl->window;
    if (window == nullptr) {
        // Labels and lines are drawn by their form.
        if (m_Kind == ControlKind::Label || m_Kind == ControlKind::Line) InvalidateForm(m_Parent);
        return;
    }
    // Only what changed goes to the window system: each call there is a round trip to the
    // window manager (under Wine, several wineserver requests), and a form's load sets dozens
    // of properties, each applying the whole control.
    Impl& impl = *m_Impl;
    bool repaint = !impl.applied || impl.backColor != m_BackColor || impl.foreColor != m_ForeColor;
    const RECT place{ToPixelsX(m_Left), ToPixelsY(m_Top), ToPixelsX(m_Width), ToPixelsY(m_Height)};
    if (!impl.applied || !EqualRect(&place, &impl.place)) {
        impl.place = place;
        impl.placePending = true;
    }
    if (!m_bEnabled && GetFocus() == window) ::SetFocus(m_Parent.Internals().window);
    if ((IsWindowEnabled(window) != FALSE) != m_bEnabled) {
        EnableWindow(window, m_bEnabled ? TRUE : FALSE);
        repaint = true;
    }
    // A button fits its caption's font itself (CommandButton::Apply).
    if (HasFont() && m_Kind != ControlKind::CommandButton &&
        ApplyWindowFont(impl, FontOf(m_Font), false))
        repaint = true;
    impl.visible = m_bVisible;
    if (IsWindowVisible(impl.form)) ApplyPending(impl);
    impl.applied = true;
    impl.backColor = m_BackColor;
    impl.foreColor = m_ForeColor;
    if (repaint) InvalidateShown(window);
}

// ---- what the form draws itself ----

namespace {

void PaintLabel(const Label& label, HDC dc) {
    RECT r{ToPixelsX(label.Left()), ToPixelsY(label.Top()),
           ToPixelsX(label.Left()) + ToPixelsX(label.Width()),
           ToPixelsY(label.Top()) + ToPixelsY(label.Height())};
    FillRect(dc, &r, BrushOf(label.BackColor()));
    const std::wstring text = WideFromUtf8(label.Caption());
    UINT format = DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS;
    format |= label.TextAlignment() == Alignment::Right    ? DT_RIGHT
              : label.TextAlignment() == Alignment::Center ? DT_CENTER
                                                           : DT_LEFT;
    const HGDIOBJ oldFont = SelectObject(dc, FontOf(label.Font()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, label.Enabled() ? ToColorRef(label.ForeColor()) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SelectObject(dc, oldFont);
}

void PaintLine(const LineControl& line, HDC dc) {
    const int x1 = ToPixelsX(line.X1()), y1 = ToPixelsY(line.Y1());
    const int x2 = ToPixelsX(line.X2()), y2 = ToPixelsY(line.Y2());
    // The device context's own pen takes the colour.
    const COLORREF color = ToColorRef(line.BorderColor());
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
    const COLORREF oldColor = SetDCPenColor(dc, color);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // Both end points belong to a line control.
    SetPixel(dc, x2, y2, color);
    SetDCPenColor(dc, oldColor);
    SelectObject(dc, old);
}

}  // namespace

void PaintForm(const Form& form, HDC dc) {
    RECT client;
    GetClientRect(form.Internals().window, &client);
    FillRect(dc, &client, BrushOf(form.BackColor()));
    for (const Control* c : form.Controls()) {
        if (!c->Visible()) continue;
        if (c->Kind() == ControlKind::Label) PaintLabel(static_cast<const Label&>(*c), dc);
        if (c->Kind() == ControlKind::Line) PaintLine(static_cast<const LineControl&>(*c), dc);
    }
}

}  // namespace platform
