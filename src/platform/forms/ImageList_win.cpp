#include "platform/forms/ImageList.h"

#include "platform/forms/ToolkitInternal_win.h"

namespace platform {

ImageList::ImageList(Form& parent, std::string name, int16_t index)
    : Control(parent, ControlKind::ImageList, std::move(name), index) {}

void ImageList::SetImageSize(int32_t widthPx, int32_t heightPx) {
    m_lImageWidth = widthPx;
    m_lImageHeight = heightPx;
}

void ImageList::Add(std::string key, BuiltInImage image) {
    m_Images.push_back(Entry{std::move(key), image});
}

bool ImageList::Contains(const std::string& key) const {
    for (const Entry& e : m_Images)
        if (e.key == key) return true;
    return false;
}

bool ImageList::Draw(const std::string& key, int32_t hdc, double /*x*/, double /*y*/) const {
    // The built-in pictures are not drawn on this system yet: the box shows its background.
    return Contains(key) && BoxOfDeviceContext(DcOfValue(hdc)) != nullptr;
}

}  // namespace platform
