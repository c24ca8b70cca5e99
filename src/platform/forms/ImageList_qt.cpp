#include "platform/forms/ImageList.h"

#include <QPainter>

#include "platform/forms/BuiltInImages.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolkitInternal.h"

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

bool ImageList::Draw(const std::string& key, int32_t hdc, double x, double y) const {
    const Entry* entry = nullptr;
    for (const Entry& e : m_Images)
        if (e.key == key) entry = &e;
    DeviceContext* dc = DeviceContextOf(hdc);
    if (entry == nullptr || dc == nullptr || dc->box == nullptr) return false;

    // Pixels of the mask colour let the background through.
    const QImage& picture = TransparentBuiltInImage(
        entry->image, QSize(m_lImageWidth, m_lImageHeight), ToQColor(m_MaskColor).rgb());

    PictureBox& box = *dc->box;
    Control::Impl& impl = box.Internals();
    const QPoint at(ToPixelsX(x), ToPixelsY(y));
    if (impl.painter != nullptr) {
        impl.painter->drawImage(at, picture);
    } else if (box.AutoRedraw() && !impl.canvas.isNull()) {
        QPainter p(&impl.canvas);
        p.drawImage(at, picture);
        p.end();
        if (QWidget* w = impl.widget.data()) w->update();
    }
    return true;
}

}  // namespace platform
