// The Absolute and Incremental picture buttons: a pair of option buttons that the window draws
// itself, raised or sunken like push buttons, with a check mark on the selected one.
#include <string>

#include "automation/Conversions.h"
#include "platform/forms/Color.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextMetrics.h"
#include "window/FormMain.h"

namespace window {

namespace {

namespace SystemColor = platform::SystemColor;

// Twips per pixel as the drawing code uses them: whole numbers.
int32_t PixelTwipsX() {
    return automation::CInt(platform::TwipsPerPixelX());
}

int32_t PixelTwipsY() {
    return automation::CInt(platform::TwipsPerPixelY());
}

// The caption's extent in pixels when it is broken into lines of at most `widthPx`: the
// rectangle starts at (0, 0) and ends at the caption's width and height.
void MeasureCaption(const platform::PictureBox& box, const std::string& text,
                    platform::PixelRect& rc, int32_t widthPx) {
    rc = platform::PixelRect{0, 0, widthPx, 0};
    const platform::PixelRect extent = box.MeasureText(text, widthPx, true);
    rc.right = extent.right;
    rc.bottom = extent.bottom;
}

void DrawCaption(platform::PictureBox& box, const std::string& text,
                 const platform::PixelRect& rc) {
    box.DrawText(text, rc, true);
}

struct EdgeLine {
    int32_t x1, y1, x2, y2;
    platform::Color color;
};

}  // namespace

void FormMain::picButton_MouseDown(int index) {
    platform::PictureBox& box = *m_picButton[static_cast<std::size_t>(index)];
    box.SetCapture();
    m_bPressedLook = true;
    m_bMouseCaptured = true;
    box.Refresh();
}

void FormMain::picButton_MouseMove(int index, double x, double y) {
    if (!m_bMouseCaptured) return;
    platform::PictureBox& box = *m_picButton[static_cast<std::size_t>(index)];
    // The edge itself counts as outside.
    const bool inside = x > 0 && x < box.Width() && y > 0 && y < box.Height();
    if (m_bPressedLook != inside) {
        m_bPressedLook = inside;
        box.Refresh();
    }
}

void FormMain::picButton_MouseUp(int /*index*/) {
    if (!m_bMouseCaptured) return;
    platform::PictureBox::ReleaseCapture();
    m_bMouseCaptured = false;
    // The look stays as it is: a release over the box is followed by its click, which draws
    // both boxes raised.
}

void FormMain::picButton_Click(int index) {
    platform::PictureBox* box = PictureButton(index);
    if (!box || !box->Enabled()) return;
    const auto i = static_cast<std::size_t>(index);
    m_bSelected[i] = true;
    m_bSelected[1 - i] = false;
    m_bIsAbsolute = m_bSelected[0];
    m_bPressedLook = false;
    RefreshButtons();
}

void FormMain::RefreshButtons() {
    for (platform::PictureBox* box : m_picButton) {
        if (box) box->Refresh();
    }
}

void FormMain::picButton_Paint(int index) {
    platform::PictureBox& box = *m_picButton[static_cast<std::size_t>(index)];
    const int32_t tx = PixelTwipsX();
    const int32_t ty = PixelTwipsY();
    // The box is already filled with the button face; the edges go around it. The right edge
    // stands 30 twips inside the box.
    const int32_t W = automation::CLng(box.Width() - 30);
    const int32_t H = automation::CLng(box.Height());

    if (!m_bPressedLook) {
        const EdgeLine raised[] = {
            {0, 0, W, 0, SystemColor::Highlight3D},
            {0, H, 0, 0, SystemColor::Highlight3D},
            {tx, ty, W - tx, ty, SystemColor::Light3D},
            {tx, H - ty, tx, ty, SystemColor::Light3D},
            {W - tx, 0, W - tx, H - ty, SystemColor::DarkShadow3D},
            {W - tx, H - ty, 0, H - ty, SystemColor::DarkShadow3D},
            {W - 2 * tx, ty, W - 2 * tx, H - 2 * ty, SystemColor::ButtonShadow},
            {W - 2 * tx, H - 2 * ty, tx, H - 2 * ty, SystemColor::ButtonShadow},
        };
        for (const EdgeLine& l : raised) box.DrawLine(l.x1, l.y1, l.x2, l.y2, l.color);
    } else {
        const EdgeLine sunken[] = {
            {0, 0, W, 0, SystemColor::DarkShadow3D},
            {0, H, 0, 0, SystemColor::DarkShadow3D},
            {tx, ty, W - tx, ty, SystemColor::ButtonShadow},
            {tx, H - ty, tx, ty, SystemColor::ButtonShadow},
            {W - tx, 0, W - tx, H - ty, SystemColor::Highlight3D},
            {W - tx, H - ty, 0, H - ty, SystemColor::Highlight3D},
        };
        for (const EdgeLine& l : sunken) box.DrawLine(l.x1, l.y1, l.x2, l.y2, l.color);
    }
    // One flag for both boxes: whichever box is drawn while it is set looks pressed.
    DrawButtonFace(box, m_bPressedLook, m_bSelected[static_cast<std::size_t>(index)]);
}

void FormMain::DrawButtonFace(platform::PictureBox& box, bool bPressed, bool bSelected) {
    const std::string key = bSelected ? "Check" : "Default";
    const int32_t tx = PixelTwipsX();
    const int32_t ty = PixelTwipsY();

    // The image near the left edge, centred vertically; halved in whole twips.
    int32_t x = 2 * tx;
    int32_t y = automation::CLng(box.Height() - ty * m_imlIcons->ImageHeight()) / 2;
    if (bPressed) {
        x += tx;
        y += ty;
    }

    const std::string& text = box.Tag();
    if (!text.empty()) {
        // The caption is word-wrapped and centred in the part of the box right of the image.
        const int32_t f = m_imlIcons->ImageWidth() + 4;
        const double boxWidthPx = box.Width() / tx;
        const double boxHeightPx = box.Height() / ty;
        platform::PixelRect rc;
        MeasureCaption(box, text, rc, automation::CLng(boxWidthPx - 4 - f));
        int32_t top = automation::CLng((boxHeightPx - rc.bottom) / 2);
        int32_t left = automation::CLng(f + (boxWidthPx - f) / 2 - rc.right / 2.0);
        if (bPressed) {
            ++top;
            ++left;
        }
        rc = platform::PixelRect{left, top, left + rc.Width(), top + rc.Height()};

        const platform::Color textColor =
            box.Enabled() ? SystemColor::ButtonText : SystemColor::GrayText;
        // Only a change is applied: the box is being painted now.
        if (box.ForeColor() != textColor) box.SetForeColor(textColor);
        DrawCaption(box, text, rc);
    }

    m_imlIcons->Draw(key, box.hDC(), x, y);
}

}  // namespace window
