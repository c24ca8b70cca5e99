#pragma once

// Checksums of the program's pictures (BuiltInImage), recorded from the pictures as the Qt
// toolkit drew them with QPainter (BuiltInImagesTest.cpp checks the toolkit's QImages against
// them on Linux, BuiltInPixelsTest.cpp the portable pixel buffers on both systems): the same
// pixels everywhere, to the bit.
#include <cstdint>

#include "platform/forms/Images.h"

namespace builtin_checksums {

// FNV-1a (32 bits) over pixels given row by row, each pixel as 0xAARRGGBB and folded in as its
// bytes alpha, red, green, blue.
class Fnv1a {
  public:
    void Add(uint32_t argb) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_Value ^= (argb >> shift) & 0xFFu;
            m_Value *= 16777619u;
        }
    }
    uint32_t Value() const { return m_Value; }

  private:
    uint32_t m_Value = 2166136261u;
};

// The mask colour of the pictures (opaque purple).
inline constexpr uint32_t kMaskArgb = 0xFF800080u;

// The sizes at which the transparent pictures are checked; 0 x 0 stands for the picture's own
// size (no scaling).
struct Size {
    int width;
    int height;
};
inline constexpr Size kTransparentSizes[] = {{0, 0}, {16, 16}, {48, 48}, {17, 13}};

struct Picture {
    platform::BuiltInImage image;
    const char* name;
    int size;  // width and height
    // The picture on its mask colour, every pixel opaque.
    uint32_t drawn;
    // The picture scaled to each of kTransparentSizes, the pixels of the mask colour made
    // transparent (0x00000000).
    uint32_t transparent[4];
};

using platform::BuiltInImage;
inline constexpr Picture kPictures[] = {
    {BuiltInImage::Default,
     "Default",
     32,
     0xfc167dc5u,
     {0x76efddc5u, 0x1f116dc5u, 0x02b7edc5u, 0xb19f6bd5u}},
    {BuiltInImage::Check,
     "Check",
     32,
     0xeaa9f7a9u,
     {0xded66cd2u, 0x054f14cdu, 0xcc57ae65u, 0x2efde1fcu}},
    {BuiltInImage::External,
     "External",
     32,
     0xf08e68f6u,
     {0x6df9efd9u, 0x6aeae3c9u, 0xf4635d72u, 0x24ffb636u}},
    {BuiltInImage::Internal,
     "Internal",
     32,
     0x80e49a4eu,
     {0xc9ef75d6u, 0xdd0606d5u, 0x8d642671u, 0xc1ffdee1u}},
    {BuiltInImage::AgentIcon,
     "AgentIcon",
     32,
     0xbd368a30u,
     {0x540ba79fu, 0x5ef51c89u, 0x9bbf8e93u, 0xd59f1b13u}},
    {BuiltInImage::Critical,
     "Critical",
     34,
     0xd911f82bu,
     {0xe51ce68fu, 0x7a63bef6u, 0x232b59c8u, 0x6938b438u}},
    {BuiltInImage::Exclamation,
     "Exclamation",
     34,
     0xdad42361u,
     {0x0a0c1ef5u, 0xa59c4295u, 0x3b4d4d21u, 0xce86596eu}},
    {BuiltInImage::Information,
     "Information",
     34,
     0x695b9e89u,
     {0x7aceca79u, 0x9019b12bu, 0xb9b15c47u, 0x695f8b61u}},
    {BuiltInImage::Question,
     "Question",
     34,
     0x5a2a8d91u,
     {0x11f3f841u, 0x3f0c014bu, 0x3c5a98fdu, 0xa0b1e345u}},
};

// Critical at its own size with red (not the mask colour) made transparent.
inline constexpr uint32_t kCriticalWithoutRed = 0xf0fd4211u;

}  // namespace builtin_checksums
