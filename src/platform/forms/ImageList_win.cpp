#include "platform/forms/ImageList.h"

#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

namespace {
// The colour as 0x00RRGGBB.
uint32_t RgbOf24(Color c) {
    const COLORREF rgb = ToColorRef(c);
    return (static_cast<uint32_t>(GetRValue(rgb)) << 16) |
           (static_cast<uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
}
}  // namespace

bool ImageList::Draw(const std::string& key, int32_t hdc, double x, double y) const {
    const Entry* entry = nullptr;
    for (const Entry& e : m_Images)
        if (e.key == key) entry = &e;
    PictureBox* box = BoxOfDeviceContext(DcOfValue(hdc));
    if (entry == nullptr || box == nullptr) return false;
    // Pixels of the mask colour let the background through.
    const Pixels picture =
        TransparentBuiltInPixels(entry->image, m_lImageWidth, m_lImageHeight, RgbOf24(m_MaskColor));
    Control::Impl& impl = box->Internals();
    const int px = ToPixelsX(x), py = ToPixelsY(y);
    if (impl.paintDc != nullptr) {
        DrawPixels(impl.paintDc, px, py, picture);
    } else if (box->AutoRedraw() && impl.canvasDc != nullptr) {
        DrawPixels(impl.canvasDc, px, py, picture);
        InvalidateShown(impl.window, false);
    }
    return true;
}

}  // namespace platform
