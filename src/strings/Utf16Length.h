#pragma once

#include <cstddef>
#include <string_view>

namespace modStringRes {

// The length of UTF-8 text in automation characters (UTF-16 code units), the unit of text
// lengths and positions: a character outside the basic plane (four UTF-8 bytes) counts two.
std::size_t Utf16Length(std::string_view text);

}  // namespace modStringRes
