// The time from making a window to its first paint on Win32 (under Wine on the build machine),
// for the agent window (Initialize and Show) and the message box (shown modally), each beside a
// bare Win32 dialog of the same controls made directly with CreateWindowExW, as a hand-written
// program makes that window: the same window classes (the system's BUTTON, a picture window of
// its own), sizes, captions, fonts and pictures.
//
// First paint, the same on both sides: the window's own WM_PAINT has run (it is visible and has
// no update region left), then the paints that its child windows still wait for are run at
// once (RedrawWindow with RDW_UPDATENOW | RDW_ALLCHILDREN), so the whole window has been drawn
// once.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "automation/Dispatch.h"
#include "host/HostSession.h"
#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/Form.h"
#include "platform/forms/ToolkitForTesting.h"
#include "platform/system/Events.h"
#include "strings/modStringRes.h"
#include "ui/frmMessageBox.h"
#include "ui/modMessageBox.h"
#include "window/FormMain.h"

namespace {

constexpr char kMessageText[] = "The point counter cannot be stored in '/tmp/part.ini'.";
constexpr wchar_t kMessageTextW[] = L"The point counter cannot be stored in '/tmp/part.ini'.";
constexpr int16_t kInformation = 64;

// An agent whose recording loop returns at once.
class IdleAgent : public automation::Dispatch {
  public:
    automation::Variant invoke(std::string_view, automation::Kind, automation::Args&) override {
        return {};
    }
};

// The texts of the windows from the English language libraries, as the agent loads them before
// it makes its window.
void LoadTexts() {
    modStringRes::InitStringRes();
    int32_t language = 1033;
    modStringRes::SetResLanguage(language);
}

// The host's context server, which the window asks about the running session on wide screens.
void RegisterContextServer() {
    static const auto context = std::make_shared<IdleAgent>();
    host::RegisterHostClasses(context, host::ContextAnswer::Online);
}

template <class F>
void LoopUntil(F done) {
    while (!done()) platform::WaitForEvents(1000);
}

HWND WindowOf(const platform::Form& form) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(form.hWnd()));
}

// The window's own WM_PAINT has run: it is shown and has nothing left to paint.
bool OwnPaintDone(HWND window) {
    return IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE);
}

// Runs now the paints that the window's children still wait for.
void PaintChildren(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---- the bare dialogs ----

// The face that the toolkit fits its forms' fonts to: the one that the stock GUI font resolves
// to. A hand-written program names its face; this is the same name, read once.
const std::wstring& DialogFace() {
    static const std::wstring face = [] {
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        wchar_t name[LF_FACESIZE] = {};
        const int n = GetTextFaceW(dc, LF_FACESIZE, name);
        SelectObject(dc, old);
        DeleteDC(dc);
        return std::wstring(name, n > 0 ? static_cast<size_t>(n - 1) : 0);
    }();
    return face;
}

HFONT MakeFont(double points) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return CreateFontW(-MulDiv(static_cast<int>(points * 100), dpi, 7200), 0, 0, 0, FW_NORMAL,
                       FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       DialogFace().c_str());
}

// A 32-bit top-down DIB of the picture, premultiplied for GdiAlphaBlend.
HBITMAP MakeImage(platform::BuiltInImage image, int side) {
    const platform::Pixels pixels = platform::TransparentBuiltInPixels(
        image, side, side, platform::kBuiltInMaskArgb & 0xFFFFFF);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        const uint32_t p = pixels.argb[i];
        const uint32_t a = p >> 24;
        const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[i] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                 scale(p & 0xFF);
    }
    return bitmap;
}

// The window's icon, from the same picture as the agent window's.
HICON MakeIcon(platform::BuiltInImage image) {
    const platform::Pixels own = platform::BuiltInPixels(image);
    const platform::Pixels pixels = platform::TransparentBuiltInPixels(
        image, own.width, own.height, platform::kBuiltInMaskArgb & 0xFFFFFF);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (color == nullptr || bits == nullptr) return nullptr;
    std::copy(pixels.argb.begin(), pixels.argb.end(), static_cast<uint32_t*>(bits));
    HBITMAP mask = CreateBitmap(pixels.width, pixels.height, 1, 1, nullptr);
    ICONINFO icon = {};
    icon.fIcon = TRUE;
    icon.hbmColor = color;
    icon.hbmMask = mask;
    HICON made = CreateIconIndirect(&icon);
    DeleteObject(color);
    DeleteObject(mask);
    return made;
}

void DrawImage(HDC dc, HBITMAP image, int x, int y, int side) {
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, image);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, x, y, side, side, source, 0, 0, side, side, blend);
    SelectObject(source, old);
    DeleteDC(source);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, int sysColor) {
    SetDCPenColor(dc, GetSysColor(sysColor));
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

HWND MakeButton(HWND parent, const wchar_t* caption, RECT r, HFONT font, DWORD style, int id) {
    const HWND button = CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_TABSTOP | style,
                                        r.left, r.top, r.right, r.bottom, parent,
                                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

// A top-level dialog frame around a client area of width x height pixels, centred on the
// screen, hidden.
HWND MakeFrame(const wchar_t* windowClass, const wchar_t* caption, int width, int height,
               bool controlBox, void* self) {
    const DWORD style =
        WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN | (controlBox ? WS_SYSMENU : DWORD{0});
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int w = r.right - r.left, h = r.bottom - r.top;
    return CreateWindowExW(exStyle, windowClass, caption, style,
                           (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                           (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr,
                           GetModuleHandleW(nullptr), self);
}

void RegisterClassOnce(const wchar_t* name, WNDPROC procedure, bool& registered) {
    if (registered) return;
    registered = true;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

// The object of a window made with it as the creation parameter.
template <class T>
T* Attach(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return self;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The agent window's controls: two centred labels and an etched separator drawn by the dialog,
// two picture buttons (edges, a picture and a wrapped caption), Cancel and Help, a hidden
// button, the agent's icon; 412 x 261 pixels, its fonts at 10 and 14 points.
class BareAgentDialog {
  public:
    BareAgentDialog() {
        static bool frameClass = false, pictureClass = false;
        RegisterClassOnce(L"BareAgentDialog", &FrameProcedure, frameClass);
        RegisterClassOnce(L"BarePictureButton", &PictureProcedure, pictureClass);
        m_LabelFont = MakeFont(10);
        m_ButtonFont = MakeFont(14);
        m_Images[0] = MakeImage(platform::BuiltInImage::Check, kImage);
        m_Images[1] = MakeImage(platform::BuiltInImage::Default, kImage);
        m_Icon = MakeIcon(platform::BuiltInImage::AgentIcon);
        window = MakeFrame(L"BareAgentDialog", L"Record Move", 412, 261, true, this);
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_Icon));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_Icon));
        for (int i = 0; i < 2; ++i) {
            m_Boxes[i].dialog = this;
            m_Boxes[i].index = i;
            CreateWindowExW(0, L"BarePictureButton", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            i == 0 ? 7 : 244, 58, 160, 67, window,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(10 + i)),
                            GetModuleHandleW(nullptr), &m_Boxes[i]);
        }
        MakeButton(window, L"Cancel", {220, 195, 88, 58}, m_ButtonFont, WS_VISIBLE, 1);
        MakeButton(window, L"Help", {316, 195, 88, 58}, m_ButtonFont, WS_VISIBLE, 2);
        MakeButton(window, L"Agent Thread", {8, 196, 88, 58}, m_ButtonFont, 0, 3);
    }
    ~BareAgentDialog() {
        DestroyWindow(window);
        DeleteObject(m_LabelFont);
        DeleteObject(m_ButtonFont);
        for (HBITMAP image : m_Images) DeleteObject(image);
        DestroyIcon(m_Icon);
    }
    BareAgentDialog(const BareAgentDialog&) = delete;
    BareAgentDialog& operator=(const BareAgentDialog&) = delete;

    HWND window = nullptr;

  private:
    static constexpr int kImage = 32;
    struct Box {
        BareAgentDialog* dialog = nullptr;
        int index = 0;
    };

    static LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
        auto* self = Attach<BareAgentDialog>(window, message, lParam);
        if (self != nullptr && message == WM_ERASEBKGND) return 1;
        if (self != nullptr && message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            self->PaintFrame(window, dc);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void PaintFrame(HWND frame, HDC dc) {
        RECT client;
        GetClientRect(frame, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        const HGDIOBJ oldFont = SelectObject(dc, m_LabelFont);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        RECT question{8, 8, 403, 47};
        DrawTextW(dc, L"Which kind of move do you want to record?", -1, &question,
                  DT_CENTER | DT_WORDBREAK);
        RECT directions{8, 138, 403, 179};
        DrawTextW(dc,
                  L"Answer each prompt on the machine to record its position. Answer R to "
                  L"finish.",
                  -1, &directions, DT_CENTER | DT_WORDBREAK);
        SelectObject(dc, oldFont);
        const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
        Line(dc, 6, 186, 404, 186, COLOR_BTNSHADOW);
        Line(dc, 6, 187, 404, 187, COLOR_BTNHIGHLIGHT);
        SelectObject(dc, oldPen);
    }

    static LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
        auto* box = Attach<Box>(window, message, lParam);
        if (box != nullptr && message == WM_ERASEBKGND) return 1;
        if (box != nullptr && message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            box->dialog->PaintBox(window, dc, box->index);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // A raised button face with the picture at the left and the caption centred to its right;
    // the first box is the selected one.
    void PaintBox(HWND boxWindow, HDC dc, int index) {
        RECT client;
        GetClientRect(boxWindow, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        const int w = client.right - 2, h = client.bottom;
        const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
        Line(dc, 0, 0, w, 0, COLOR_3DHIGHLIGHT);
        Line(dc, 0, h, 0, 0, COLOR_3DHIGHLIGHT);
        Line(dc, 1, 1, w - 1, 1, COLOR_3DLIGHT);
        Line(dc, 1, h - 1, 1, 1, COLOR_3DLIGHT);
        Line(dc, w - 1, 0, w - 1, h - 1, COLOR_3DDKSHADOW);
        Line(dc, w - 1, h - 1, 0, h - 1, COLOR_3DDKSHADOW);
        Line(dc, w - 2, 1, w - 2, h - 2, COLOR_BTNSHADOW);
        Line(dc, w - 2, h - 2, 1, h - 2, COLOR_BTNSHADOW);
        SelectObject(dc, oldPen);

        const wchar_t* caption = index == 0 ? L"Absolute" : L"Incremental";
        const int left = kImage + 4;
        const HGDIOBJ oldFont = SelectObject(dc, m_ButtonFont);
        RECT text{0, 0, client.right - 4 - left, 0};
        DrawTextW(dc, caption, -1, &text, DT_CALCRECT | DT_WORDBREAK);
        const int x = left + (client.right - left) / 2 - text.right / 2;
        const int y = (client.bottom - text.bottom) / 2;
        RECT place{x, y, x + text.right, y + text.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, caption, -1, &place, DT_WORDBREAK);
        SelectObject(dc, oldFont);
        DrawImage(dc, m_Images[index], 2, (client.bottom - kImage) / 2, kImage);
    }

    HFONT m_LabelFont = nullptr;
    HFONT m_ButtonFont = nullptr;
    HBITMAP m_Images[2] = {};
    HICON m_Icon = nullptr;
    Box m_Boxes[2];
};

// The message box's controls: the information picture in a picture window, the text wrapped
// beside it as measured, one OK button; 362 x 64 pixels without a control box, 8.25 points.
class BareMessageDialog {
  public:
    // Called once the dialog's own WM_PAINT has run.
    std::function<void(HWND)> onPainted;

    BareMessageDialog() {
        static bool frameClass = false, pictureClass = false;
        RegisterClassOnce(L"BareMessageDialog", &FrameProcedure, frameClass);
        RegisterClassOnce(L"BareMessageIcon", &IconProcedure, pictureClass);
        m_Font = MakeFont(8.25);
        m_Image = MakeImage(platform::BuiltInImage::Information, kImage);
        // The text's height at the label's width sizes the label.
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, m_Font);
        m_Text = RECT{56, 8, 56 + 302, 8};
        DrawTextW(dc, kMessageTextW, -1, &m_Text, DT_CALCRECT | DT_WORDBREAK);
        SelectObject(dc, old);
        DeleteDC(dc);
        window = MakeFrame(L"BareMessageDialog", L"Jantrel", 362, 64, false, this);
        CreateWindowExW(0, L"BareMessageIcon", L"", WS_CHILD | WS_VISIBLE, 12, 8, kImage, kImage,
                        window, nullptr, GetModuleHandleW(nullptr), this);
        MakeButton(window, L"OK", {273, 36, 85, 23}, m_Font, WS_VISIBLE | BS_DEFPUSHBUTTON, 1);
    }
    ~BareMessageDialog() {
        if (IsWindow(window)) DestroyWindow(window);
        DeleteObject(m_Font);
        DeleteObject(m_Image);
    }
    BareMessageDialog(const BareMessageDialog&) = delete;
    BareMessageDialog& operator=(const BareMessageDialog&) = delete;

    HWND window = nullptr;

  private:
    static constexpr int kImage = 34;

    static LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
        auto* self = Attach<BareMessageDialog>(window, message, lParam);
        if (self != nullptr && message == WM_ERASEBKGND) return 1;
        if (self != nullptr && message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
            const HGDIOBJ old = SelectObject(dc, self->m_Font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            RECT text = self->m_Text;
            DrawTextW(dc, kMessageTextW, -1, &text, DT_WORDBREAK);
            SelectObject(dc, old);
            EndPaint(window, &paint);
            if (self->onPainted) self->onPainted(window);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK IconProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = Attach<BareMessageDialog>(window, message, lParam);
        if (self != nullptr && message == WM_ERASEBKGND) return 1;
        if (self != nullptr && message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
            DrawImage(dc, self->m_Image, 0, 0, kImage);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HFONT m_Font = nullptr;
    HBITMAP m_Image = nullptr;
    RECT m_Text{};
};

// As the dialog manager does when a dialog opens: the focus goes to its first control in Tab
// order (the agent window's first picture button, the message box's button).
void FocusFirstControl(HWND dialog) {
    if (const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) SetFocus(first);
}

// ---- one window each, to its first paint ----

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the clean-up after a window outside the benchmark's time (when there is a benchmark).
template <class F>
void Untimed(bench::State* state, F cleanUp) {
    if (state != nullptr) state->PauseTiming();
    cleanUp();
    if (state != nullptr) state->ResumeTiming();
}

// The agent window from Initialize to its first paint; the seconds that took.
double AgentWindowOnce(const std::shared_ptr<IdleAgent>& agent, bench::State* state) {
    const Clock::time_point start = Clock::now();
    auto form = window::FormMain::Create();
    form->Initialize(agent, true, 1033);
    form->Show();
    const HWND window = WindowOf(*form->Window());
    LoopUntil([&] { return OwnPaintDone(window); });
    PaintChildren(window);
    const double seconds = SecondsSince(start);
    Untimed(state, [&] {
        form->Terminate();
        form.reset();
        platform::DoEvents();
    });
    return seconds;
}

double BareDialogOnce(bench::State* state) {
    const Clock::time_point start = Clock::now();
    auto dialog = std::make_unique<BareAgentDialog>();
    ShowWindow(dialog->window, SW_SHOW);
    FocusFirstControl(dialog->window);
    UpdateWindow(dialog->window);
    LoopUntil([&] { return OwnPaintDone(dialog->window); });
    PaintChildren(dialog->window);
    const double seconds = SecondsSince(start);
    Untimed(state, [&] {
        dialog.reset();
        platform::DoEvents();
    });
    return seconds;
}

// From the call to its return: the box is unloaded once it has been drawn.
double MessageBoxOnce() {
    const Clock::time_point start = Clock::now();
    bool painted = false;
    platform::SetPaintObserver([&](const platform::Form& f) {
        ui::frmMessageBox* box = modMessageBox::CurrentMessageBox();
        if (painted || box == nullptr || &f != box->Window()) return;
        const HWND window = WindowOf(f);
        if (!OwnPaintDone(window)) return;
        painted = true;
        PaintChildren(window);
        platform::PostToLoop([] { modMessageBox::UnloadMessageBox(); });
    });
    bench::DoNotOptimize(modMessageBox::ShowMessageBox(kMessageText, kInformation, "Jantrel"));
    platform::SetPaintObserver(nullptr);
    return SecondsSince(start);
}

// Shown modally as a hand-written program shows it, closed once it has been drawn.
double BareMessageDialogOnce() {
    const Clock::time_point start = Clock::now();
    auto dialog = std::make_unique<BareMessageDialog>();
    bool painted = false;
    dialog->onPainted = [&](HWND window) {
        if (painted || !OwnPaintDone(window)) return;
        painted = true;
        PaintChildren(window);
        platform::PostToLoop([window] { DestroyWindow(window); });
    };
    const HWND window = dialog->window;
    ShowWindow(window, SW_SHOW);
    FocusFirstControl(window);
    UpdateWindow(window);
    LoopUntil([&] { return !IsWindow(window); });
    dialog.reset();
    return SecondsSince(start);
}

// ---- the benchmarks ----

void BM_AgentWindowFirstPaint(bench::State& state) {
    LoadTexts();
    RegisterContextServer();
    const auto agent = std::make_shared<IdleAgent>();
    for (auto _ : state) AgentWindowOnce(agent, &state);
}
BENCHMARK(BM_AgentWindowFirstPaint)->TimeUnit(bench::Unit::Millisecond);

void BM_BareWin32DialogFirstPaint(bench::State& state) {
    for (auto _ : state) BareDialogOnce(&state);
}
BENCHMARK(BM_BareWin32DialogFirstPaint)->TimeUnit(bench::Unit::Millisecond);

void BM_MessageBoxFirstPaint(bench::State& state) {
    LoadTexts();
    for (auto _ : state) MessageBoxOnce();
}
BENCHMARK(BM_MessageBoxFirstPaint)->TimeUnit(bench::Unit::Millisecond);

void BM_BareWin32MessageDialogFirstPaint(bench::State& state) {
    for (auto _ : state) BareMessageDialogOnce();
}
BENCHMARK(BM_BareWin32MessageDialogFirstPaint)->TimeUnit(bench::Unit::Millisecond);

// ---- ours and the bare dialog in turns ----

double MedianMs(std::vector<double> seconds) {
    if (seconds.empty()) return 0;
    std::sort(seconds.begin(), seconds.end());
    const size_t middle = seconds.size() / 2;
    const double median =
        seconds.size() % 2 == 1 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2;
    return median * 1000;
}

// Each iteration makes our window and the bare dialog once, in turns (the one that goes first
// changes every time), so that a change in the machine's load meets both alike. Counters: the
// median time of each to its first paint, and their ratio.
template <class Ours, class Bare>
void InTurns(bench::State& state, Ours ours, Bare bare) {
    std::vector<double> oursSeconds, bareSeconds;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) oursSeconds.push_back(ours());
        bareSeconds.push_back(bare());
        if (!oursFirst) oursSeconds.push_back(ours());
        oursFirst = !oursFirst;
    }
    const double oursMs = MedianMs(oursSeconds), bareMs = MedianMs(bareSeconds);
    state.counters["ours_ms"] = oursMs;
    state.counters["bare_ms"] = bareMs;
    state.counters["ratio"] = bareMs > 0 ? oursMs / bareMs : 0;
}

void BM_AgentWindowAndBareDialogInTurns(bench::State& state) {
    LoadTexts();
    RegisterContextServer();
    const auto agent = std::make_shared<IdleAgent>();
    InTurns(
        state, [&] { return AgentWindowOnce(agent, nullptr); },
        [] { return BareDialogOnce(nullptr); });
}
BENCHMARK(BM_AgentWindowAndBareDialogInTurns)->TimeUnit(bench::Unit::Millisecond);

void BM_MessageBoxAndBareDialogInTurns(bench::State& state) {
    LoadTexts();
    InTurns(state, MessageBoxOnce, BareMessageDialogOnce);
}
BENCHMARK(BM_MessageBoxAndBareDialogInTurns)->TimeUnit(bench::Unit::Millisecond);

}  // namespace

int main(int argc, char** argv) {
    platform::EventLoopApp app(argc, argv, true);
    return bench::RunBenchmarks(argc, argv);
}
