/*
 * Uses strerrordesc_np, whose descriptions ignore the locale; unknown numbers give "error N".
 */
#include "platform/system/SystemError.h"

#include <cstring>

namespace platform {

std::string SystemErrorText(int error) {
    const char* text = ::strerrordesc_np(error);
    return text != nullptr ? text : "error " + std::to_string(error);
}

}  // namespace platform
