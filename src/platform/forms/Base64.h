#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 (the standard alphabet with "=" padding), for bytes that travel as text: a picture
// of a window handed to another program.
namespace platform {

std::string EncodeBase64(std::string_view bytes);

// The bytes of base64 text; std::nullopt for text that is not base64 (a character outside
// the alphabet, or padding in the wrong place).
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace platform
