#include "platform/forms/ImageList.h"

#include <map>
#include <tuple>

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

// The picture at the size with the mask colour transparent, ready to draw: made once for the
// process (a window paints its pictures again with every paint).
const PreparedPixels& PreparedPicture(BuiltInImage image, int width, int height, uint32_t mask) {
    using Key = std::tuple<int, int, int, uint32_t>;
    static std::map<Key, PreparedPixels> pictures;
    const Key key{static_cast<int>(image), width, height, mask};
    if (const auto found = pictures.find(key); found != pictures.end()) return found->second;
    return pictures
        .emplace(key, PreparePixels(TransparentBuiltInPixels(image, width, height, mask)))
        .first->second;
}

}  // namespace

bool ImageList::Draw(const std::string& key, int32_t hdc, double x, double y) const {
    const Entry* entry = nullptr;
    for (const Entry& e : m_Images)
        if (e.key == key) entry = &e;
    PictureBox* box = BoxOfDeviceContext(DcOfValue(hdc));
    if (entry == nullptr || box == nullptr) return false;
    // Pixels of the mask colour let the background through.
    const PreparedPixels& picture =
        PreparedPicture(entry->image, m_lImageWidth, m_lImageHeight, RgbOf24(m_MaskColor));
    Control::Impl& impl = box->Internals();
    const int px = ToPixelsX(x), py = ToPixelsY(y);
    if (impl.paintDc != nullptr) {
        DrawPreparedPixels(impl.paintDc, px, py, picture);
    } else if (box->AutoRedraw() && impl.canvasDc != nullptr) {
        DrawPreparedPixels(impl.canvasDc, px, py, picture);
        InvalidateShown(impl.window, false);
    }
    return true;
}

}  // namespace platform
