#pragma once

#include <optional>
#include <string>

// The D-Bus service files through which the session bus starts the agent's server: one per
// class, named after the class's ProgID, which is also the bus name that the server takes.
namespace server_app {

// The folder where the session bus of this user looks for service files:
// $XDG_DATA_HOME/dbus-1/services, else $HOME/.local/share/dbus-1/services (a relative or
// empty XDG_DATA_HOME counts as unset). std::nullopt, with the reason in *problem, when
// neither variable names an absolute folder.
std::optional<std::string> UserServicesFolder(std::string* problem);

// The path of a class's service file in a folder: <folder>/<ProgID>.service.
std::string ServiceFilePath(const std::string& folder, const std::string& progID);

// The executable's path as the first word of a service file's Exec line. The bus reads the
// line in two steps: the file's own escapes (\\ \n \r \t \s), then the shell's quoting rules
// to split it into arguments. A path with blanks, quotes or backslashes goes in single quotes
// (a ' inside as '\''); every backslash and line break is escaped for the first step.
std::string ExecWord(const std::string& executable);

// The service file of a class whose server is the executable: the bus starts it with
// -Embedding when the class's bus name is first asked for.
std::string ServiceFileText(const std::string& progID, const std::string& executable);

}  // namespace server_app
