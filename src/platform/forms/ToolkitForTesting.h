#pragma once

// Test seams of the forms toolkit, the same on every system.
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/forms/Color.h"
#include "platform/forms/WindowInfo.h"

namespace platform {

class Control;
class Form;

// A picture in memory, rows from the top, each pixel 0x00RRGGBB.
struct PixelImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    bool IsNull() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y); 0xFFFFFFFF outside the picture.
    uint32_t At(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    friend bool operator==(const PixelImage&, const PixelImage&) = default;
    // GoogleTest's printing: the size, not every pixel.
    friend void PrintTo(const PixelImage& image, std::ostream* out) {
        *out << image.width << " x " << image.height << " pixels";
    }
};

inline constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// The form's client area as drawn now, its controls included.
PixelImage GrabForm(const Form& f);
// A control with a window of its own (button, picture box, text box, check box) as drawn now.
PixelImage GrabControl(const Control& c);
// The 0x00RRGGBB that a colour shows now (a system colour as the desktop paints it).
uint32_t RgbOf(Color c);
// The form's client area on the screen, in pixels.
PixelPlace ClientOnScreen(const Form& f);
// The place of a control's own window in its form's client area, in pixels, as the window
// system has it.
PixelPlace WindowPlaceInForm(const Control& c);
// The window system asks the form to close (not the close box: as when the session ends or
// another program closes it).
void CloseFromWindowSystem(Form& f);
// Destroys the window of the control or form as the window system would, leaving the object
// without a window (a window that another program or the session's end destroyed).
void DestroyWindowOf(const Control& c);
void DestroyWindowOf(const Form& f);
// Called after each paint of a form's window or of any of its controls (nullptr: none).
void SetPaintObserver(std::function<void(const Form&)> observer);

}  // namespace platform
