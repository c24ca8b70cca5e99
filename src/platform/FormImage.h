#pragma once

#include <string>

namespace platform {

class Form;

// Saves a picture of the form's client area as a PNG file; false with the reason otherwise.
bool SaveFormImage(const Form& form, const std::string& path, std::string* problem);

}  // namespace platform
