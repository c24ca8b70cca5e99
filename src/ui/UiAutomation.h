#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"

// The windows of this process as an automation object, for a program that drives them as an
// operator does (the replacement host's scripted operator, in this process or across the bus).
// Handles are the forms' and controls' hWnd values. Members:
//
//   Windows() -> rows (0 to n - 1, 0 to 7) of the forms that exist now, oldest first:
//                hWnd, Name, Caption, Visible, Left, Top, Width, Height (pixels on the screen,
//                outer frame); no rows: an array with bounds (0 to -1, 0 to 7)
//   Controls(hWnd) -> rows (0 to n - 1, 0 to 10) of a form's controls in the form's order:
//                hWnd, Name, Index (-1 outside a control array), Kind ("Label",
//                "CommandButton", "PictureBox", ...), Caption, Enabled, Visible, Left, Top,
//                Width, Height (pixels in the form's client area)
//   Click(hWnd)              a mouse press and release at the middle of a control
//   PressKey(hWnd, key)      a key pressed and released in a form's focused control:
//                            "Enter", "Escape", "Tab", "Space" or "F1"
//   PressCloseBox(hWnd)      the operator presses a form's close box
//   Grab(hWnd) -> text       a picture of a form's client area as PNG, base64-encoded
//   Watch(observer)          observer.WindowShown(hWnd, Name, Caption) is called once for
//                            each form shown from then on, from the event loop after its
//                            first Show has returned: a modal form (a message box) already
//                            waits for its answer when the observer reacts, even when the
//                            reaction comes later from another process. A form unloaded before
//                            the loop comes round is not reported. Nothing stops it; a new
//                            observer takes the old one's place. What the observer raises is
//                            ignored.
//
// A handle that names no form (or no control) raises error 5; an unknown key name error 5;
// a form that cannot be drawn kPictureFailed with the reason.
namespace ui {

// Grab: the form's picture cannot be drawn or encoded.
inline constexpr int32_t kPictureFailed = automation::err::ObjectErrorBase + 1;

// Columns of the rows that Windows and Controls return.
namespace window_column {
inline constexpr int32_t Handle = 0, Name = 1, Caption = 2, Visible = 3, Left = 4, Top = 5,
                         Width = 6, Height = 7, Count = 8;
}
namespace control_column {
inline constexpr int32_t Handle = 0, Name = 1, Index = 2, Kind = 3, Caption = 4, Enabled = 5,
                         Visible = 6, Left = 7, Top = 8, Width = 9, Height = 10, Count = 11;
}

class UiAutomation : public automation::Dispatch {
  public:
    UiAutomation();
    ~UiAutomation() override;

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;

  private:
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace ui
