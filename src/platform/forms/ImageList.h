#pragma once

#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Images.h"

namespace platform {

// Pictures of one size, found by key, drawn with the mask colour transparent.
class ImageList : public Control {
  public:
    ImageList(Form& parent, std::string name, int16_t index);
    int32_t ImageWidth() const { return m_lImageWidth; }
    int32_t ImageHeight() const { return m_lImageHeight; }
    Color MaskColor() const { return m_MaskColor; }
    void SetImageSize(int32_t widthPx, int32_t heightPx);
    void SetMaskColor(Color c) { m_MaskColor = c; }
    void Add(std::string key, BuiltInImage image);
    bool Contains(const std::string& key) const;
    // Draws the picture of `key` into the device context `hdc` (a picture box's) with its top
    // left corner at (x, y) twips, the mask colour transparent. False when the key or the
    // device context is unknown.
    bool Draw(const std::string& key, int32_t hdc, double x, double y) const;

  private:
    struct Entry {
        std::string key;
        BuiltInImage image;
    };
    std::vector<Entry> m_Images;
    int32_t m_lImageWidth = 32;
    int32_t m_lImageHeight = 32;
    Color m_MaskColor = 0x00800080;
};

}  // namespace platform
