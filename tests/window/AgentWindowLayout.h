#pragma once

// Where the agent window's parts sit after load on the tests' screen (1024 x 768 pixels at
// 96 dpi, 15 twips per pixel), in pixels of its client area: the same rectangles on every
// system and window system (Qt offscreen, Win32 under Wine's null driver and on an X server);
// only the fonts may differ. FormMainTest.cpp checks the real windows against this table, and the
// click test under Wine (tests/windows/click_window.sh) aims at the middles of its buttons.
//
// The twips of the design (FormMainDesign.cpp) and of the load (FormMain::Form_Load, with the
// scaling object's 1320 x 864-twip command buttons of a 1024-pixel screen), rounded to pixels.
#include <cstdint>
#include <string_view>

#include "platform/forms/WindowInfo.h"

namespace testing_support {

// The client area: 6180 x 3909 twips (the buttons' top 2925, their height 864, a gap of 120).
inline constexpr int32_t kAgentClientWidth = 412;
inline constexpr int32_t kAgentClientHeight = 261;

struct AgentWindowPart {
    std::string_view name;  // the control's name on the form
    int16_t index;          // its index in its control array, -1 for none
    platform::PixelPlace place;
};

inline constexpr AgentWindowPart kAgentWindowParts[] = {
    // 105, 870, 2400 x 1000 twips
    {"picButton", 0, {7, 58, 160, 67}},
    // 3660, 870, 2400 x 1005 twips
    {"picButton", 1, {244, 58, 160, 67}},
    // The etched separator: 90 to 6060 twips at 2790 (shadow) and 2805 (highlight), both end
    // points drawn.
    {"Line1", 0, {6, 186, 399, 1}},
    {"Line1", 1, {6, 187, 399, 1}},
    // Cancel: 3300, 2925 twips; Help at the separator's right end: 4740, 2925 twips.
    {"cmdCancel", -1, {220, 195, 88, 58}},
    {"cmdHelp", -1, {316, 195, 88, 58}},
};

// The part's rectangle in the table; a zero rectangle for a name that it does not hold.
constexpr platform::PixelPlace AgentWindowPlace(std::string_view name, int16_t index = -1) {
    for (const AgentWindowPart& part : kAgentWindowParts)
        if (part.name == name && part.index == index) return part.place;
    return {};
}

}  // namespace testing_support
