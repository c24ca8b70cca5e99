#include "ServiceFiles.h"

#include <cstdlib>
#include <string_view>

namespace server_app {

namespace {

// An environment variable's value when it names an absolute folder; "" otherwise.
std::string AbsoluteFolderOf(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

// Whether the shell step would split the path or take a character of it for quoting.
bool NeedsQuotes(std::string_view path) {
    return path.find_first_of(std::string_view(" \t\n\r'\"\\")) != std::string_view::npos;
}

// The file's own escapes: what the first step turns back into the text.
std::string EscapeForServiceFile(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
                break;
        }
    }
    return escaped;
}

}  // namespace

std::optional<std::string> UserServicesFolder(std::string* problem) {
    if (std::string data = AbsoluteFolderOf("XDG_DATA_HOME"); !data.empty()) {
        return data + "/dbus-1/services";
    }
    if (std::string home = AbsoluteFolderOf("HOME"); !home.empty()) {
        return home + "/.local/share/dbus-1/services";
    }
    if (problem != nullptr) {
        *problem =
            "neither XDG_DATA_HOME nor HOME names an absolute folder; give one with --services";
    }
    return std::nullopt;
}

std::string ServiceFilePath(const std::string& folder, const std::string& progID) {
    return folder + "/" + progID + ".service";
}

std::string ExecWord(const std::string& executable) {
    if (!NeedsQuotes(executable)) return executable;
    std::string quoted = "'";
    for (const char c : executable) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return EscapeForServiceFile(quoted);
}

std::string ServiceFileText(const std::string& progID, const std::string& executable) {
    return "[D-BUS Service]\nName=" + progID + "\nExec=" + ExecWord(executable) + " -Embedding\n";
}

}  // namespace server_app
