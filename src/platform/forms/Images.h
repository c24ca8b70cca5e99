#pragma once

namespace platform {

// The program's own pictures, drawn in code on the purple mask colour (RGB 128, 0, 128).
enum class BuiltInImage {
    Default,      // 32 x 32, every pixel in the mask colour
    Check,        // 32 x 32, a blue check mark
    External,     // 32 x 32
    Internal,     // 32 x 32
    AgentIcon,    // 32 x 32, the agent window's icon
    Critical,     // 34 x 34, a red disc with a white cross
    Exclamation,  // 34 x 34, a yellow triangle with a black exclamation mark
    Information,  // 34 x 34, a white speech bubble with a blue letter i
    Question,     // 34 x 34, a white speech bubble with a blue question mark
};

}  // namespace platform
