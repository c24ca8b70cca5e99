#pragma once

#include <string>
#include <string_view>

namespace host {

// Text that a message quotes (a script's word, an argument), with its control characters
// written as escapes: NUL as \0, tab, line feed and carriage return as \t, \n and \r, the other
// ASCII control characters and DEL as \xNN. The message then shows the whole text, on one
// line, and a NUL no longer cuts it short. Other bytes, UTF-8 ones included, stay.
std::string ShownText(std::string_view text);

}  // namespace host
