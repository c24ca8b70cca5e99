#pragma once

#include <functional>

#include "platform/forms/Control.h"
#include "platform/forms/TextMetrics.h"
#include "platform/system/SystemNameMacros.h"

namespace platform {

// Mouse buttons and shift keys of mouse events.
namespace MouseButton {
inline constexpr int16_t Left = 1, Right = 2, Middle = 4;
}
namespace ShiftKey {
inline constexpr int16_t Shift = 1, Ctrl = 2, Alt = 4;
}

// A box that the program draws itself: lines, texts and images, in twips of the box.
// Without auto-redraw the box is drawn by its paint event, each time the window system asks;
// with auto-redraw, drawing goes to a picture that the box keeps and shows.
class PictureBox : public Control {
  public:
    PictureBox(Form& parent, std::string name, int16_t index);
    ~PictureBox() override;

    bool AutoRedraw() const { return m_bAutoRedraw; }
    void SetAutoRedraw(bool on);
    // Clears the kept picture to the back colour.
    void Cls();

    // The device context that the drawing calls of this box use.
    int32_t hDC() const { return m_hDC; }

    // Draws from (x1, y1) up to, not including, (x2, y2).
    void DrawLine(double x1, double y1, double x2, double y2, Color color);
    // Measures `text` in the box's font (see MeasureText).
    PixelRect MeasureText(const std::string& text, int32_t widthPx, bool wordBreak) const;
    // Draws `text` into `rect` (pixels) in the box's font and fore colour.
    void DrawText(const std::string& text, const PixelRect& rect, bool wordBreak);

    // Mouse events: button and shift as above, x and y in twips of the box.
    std::function<void(int16_t button, int16_t shift, double x, double y)> onMouseDown;
    std::function<void(int16_t button, int16_t shift, double x, double y)> onMouseMove;
    std::function<void(int16_t button, int16_t shift, double x, double y)> onMouseUp;
    // A press and a release of the left button over the box.
    std::function<void()> onClick;
    // The window system asks for the box to be drawn; the box is already filled with its
    // back colour.
    std::function<void()> onPaint;

    // Sends every mouse event to this box until ReleaseCapture.
    void SetCapture();
    static void ReleaseCapture();

  protected:
    void Apply() override;

  private:
    int32_t m_hDC = 0;
    bool m_bAutoRedraw = false;
};

}  // namespace platform
