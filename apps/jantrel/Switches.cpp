/*
 * Turns an argument into a switch name: "--" is dropped before "-" or "/", then ASCII letters are
 * lowered, so "/RegServer" and "--regserver" both give "regserver".
 */
#include "Switches.h"

namespace serverapp {

std::string SwitchName(std::string_view arg) {
    if (arg.substr(0, 2) == "--") {
        arg.remove_prefix(2);
    } else if (!arg.empty() && (arg.front() == '-' || arg.front() == '/')) {
        arg.remove_prefix(1);
    } else {
        return {};
    }
    std::string name(arg);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

}  // namespace serverapp
