#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/Control.h"

// What a program that works the windows of this process as an operator does can see of them:
// the form or control behind a handle, places in pixels and the texts that the controls show.
namespace platform {

class Form;

// The form whose window handle is `hwnd`; nullptr when no form has it (a control's handle
// included).
Form* FormByHandle(int32_t hwnd);
// The control whose window handle is `hwnd`; nullptr when no control has it. Labels, lines,
// timers and image lists have no handle of their own.
Control* ControlByHandle(int32_t hwnd);

// A place in pixels.
struct PixelPlace {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// The form's outer frame on the screen: the window system's frame, or where it draws none
// (offscreen, no window manager) the toolkit's fixed dialog frame around the client area.
PixelPlace FrameOnScreen(const Form& form);
// The control's place in its form's client area.
PixelPlace PlaceInForm(const Control& c);

// The text that the control shows: a label's, a button's or a check box's caption, a text
// box's text; empty for the other kinds.
std::string ShownText(const Control& c);

// The kind's class name: "Label", "CommandButton", "PictureBox", "Line", "TextBox",
// "CheckBox", "Timer" or "ImageList".
const char* KindName(ControlKind kind);

}  // namespace platform
