// jantrel.exe: the agent's automation server on Windows. /RegServer and /UnregServer register
// it with COM; serving its classes to COM (-Embedding) comes with the class factories.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ComRegistration.h"
#include "Switches.h"
#include "platform/system/CommandLine.h"
#include "platform/system/Process.h"

namespace {

constexpr const char* kUsage =
    "usage: jantrel /RegServer     register the agent's classes and their type library with\n"
    "                              COM: under HKEY_LOCAL_MACHINE\\Software\\Classes when this\n"
    "                              user may write there, else "
    "HKEY_CURRENT_USER\\Software\\Classes\n"
    "       jantrel /UnregServer   remove that registration\n"
    "       jantrel /Help\n"
    "Switches may also be written -RegServer or --regserver, in any case.\n";

using serverapp::kBadUsage;
using serverapp::kFailed;
using serverapp::Mode;
using serverapp::SwitchName;

int Usage(const std::string& message) {
    std::cerr << "jantrel: " << message << '\n' << kUsage;
    return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    platform::UseStandardStreamsAsBytes();
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    std::optional<Mode> mode;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string name = SwitchName(args[i]);
        std::optional<Mode> given;
        if (name == "embedding" || name == "automation") {
            given = Mode::Serve;
        } else if (name == "regserver") {
            given = Mode::Register;
        } else if (name == "unregserver") {
            given = Mode::Unregister;
        } else if (name == "help" || name == "h" || name == "?") {
            given = Mode::Help;
        } else {
            return Usage("unknown argument '" + args[i] + "'");
        }
        if (mode && *mode != *given) {
            return Usage("give only one of -Embedding, /RegServer, /UnregServer and /Help");
        }
        mode = given;
    }
    switch (mode.value_or(Mode::Serve)) {
        case Mode::Help:
            std::cout << kUsage;
            return 0;
        case Mode::Serve:
            std::cerr << "jantrel: serving the classes to COM (-Embedding) is not built yet: "
                         "this build registers the server (/RegServer, /UnregServer) only\n";
            return kFailed;
        case Mode::Unregister:
            return server_app::UnregisterComServer(std::cerr);
        case Mode::Register:
            break;
    }
    const std::string executable = platform::ExecutablePath();
    if (executable.empty()) {
        std::cerr << "jantrel: cannot register: the path of this executable cannot be found; "
                     "nothing was registered\n";
        return kFailed;
    }
    return server_app::RegisterComServer(executable, std::cerr);
}
