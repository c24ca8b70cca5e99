#pragma once

#include <optional>
#include <string>

namespace platform {

class Form;

// A picture of the form's client area as the bytes of a PNG file; std::nullopt with the
// reason in *problem (may be null) when it cannot be drawn or encoded.
std::optional<std::string> FormImagePng(const Form& form, std::string* problem);

// Saves a picture of the form's client area as a PNG file; false with the reason otherwise.
bool SaveFormImage(const Form& form, const std::string& path, std::string* problem);

}  // namespace platform
