#include "platform/forms/ImageList.h"

// The parts of ImageList that are the same for every toolkit back end: its images' keys and
// size. The back end draws an image (ImageList::Draw).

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

}  // namespace platform
