#pragma once

#include <string>

namespace platform {

// The font of a form or a control: face name, size in points, bold and italic.
struct ControlFont {
    std::string name;
    double size = 8.25;
    bool bold = false;
    bool italic = false;
};

// The desktop's default font for dialogs and controls (the stock default GUI font).
ControlFont DefaultGuiFont();

}  // namespace platform
