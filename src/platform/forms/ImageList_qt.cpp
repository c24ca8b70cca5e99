/*
 * Draws an image list's picture with the Qt back end: it finds the entry by key, reaches the
 * picture box behind the device context handle, and paints into the painter open during the box's
 * paint event or, with auto-redraw, into the box's kept canvas before asking the widget to
 * repaint.
 */
#include "platform/forms/ImageList.h"

#include <QPainter>

#include "platform/forms/BuiltInImages.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolkitInternal.h"

namespace platform {

bool ImageList::Draw(const std::string& key, int32_t hdc, double x, double y) const {
    const Entry* entry = nullptr;
    // The loop does not stop at a match, so when a key was added twice the later entry is drawn.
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
