#pragma once

namespace platform {

class Control;
class Form;

enum class Key { Enter, Escape, Tab, Space, F1 };

// Input as the window system delivers it: the same handlers run as for a person. Mouse
// positions are in twips of the control.
void MousePress(Control& c, double x, double y);
void MouseMoveTo(Control& c, double x, double y);
void MouseRelease(Control& c, double x, double y);
// A press and a release at the middle of the control.
void MouseClick(Control& c);
// A key pressed and released in the form's focused control.
void PressKey(Form& f, Key key);
// The operator presses the window's close box.
void PressCloseBox(Form& f);

}  // namespace platform
