#pragma once

#include <cstdint>

namespace platform {

// A colour as the forms store it: 0x00BBGGRR for a fixed colour, or 0x800000nn for the
// system colour number nn, which follows the desktop's palette.
using Color = uint32_t;

inline constexpr Color RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}

inline constexpr bool IsSystemColor(Color c) {
    return (c & 0xFF000000u) == 0x80000000u;
}

// The system colours that the forms use.
namespace SystemColor {
inline constexpr Color WindowBackground = 0x80000005;
inline constexpr Color WindowText = 0x80000008;
inline constexpr Color ButtonFace = 0x8000000F;
inline constexpr Color ButtonShadow = 0x80000010;
inline constexpr Color GrayText = 0x80000011;
inline constexpr Color ButtonText = 0x80000012;
inline constexpr Color Highlight3D = 0x80000014;
inline constexpr Color DarkShadow3D = 0x80000015;
inline constexpr Color Light3D = 0x80000016;
}  // namespace SystemColor

}  // namespace platform
