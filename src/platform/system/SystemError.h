#pragma once

#include <string>

namespace platform {

// The system's English description of an error number ("No space left on device"); it does not
// depend on the locale, so messages and tests read the same everywhere.
std::string SystemErrorText(int error);

}  // namespace platform
