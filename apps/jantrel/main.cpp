// jantrel: the agent's automation server. The session bus starts it (-Embedding) when a creator
// first asks for one of its classes; it serves them until the last object is released.
// --regserver and --unregserver register it with the bus and in the registry store.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Registration.h"
#include "ServiceFiles.h"
#include "Switches.h"
#include "agent/HostNames.h"
#include "agent/ModStartup.h"
#include "automation/ClassRegistry.h"
#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "platform/forms/Screen.h"
#include "platform/system/Events.h"
#include "platform/system/Process.h"
#include "ui/UiAutomation.h"

namespace {

// Printed to standard output for --help and to standard error after every usage error.
constexpr const char* kUsage =
    "usage: jantrel [-Embedding]                    serve the agent's classes until the last\n"
    "                                               object is released (the bus starts it so)\n"
    "       jantrel --regserver [--services DIR]    register: a D-Bus service file per class in\n"
    "                                               DIR (default $XDG_DATA_HOME/dbus-1/services)\n"
    "                                               and the classes under HKEY_CLASSES_ROOT in\n"
    "                                               the registry store\n"
    "       jantrel --unregserver [--services DIR]  remove both\n"
    "       jantrel --help\n"
    "Switches may also be written -RegServer or /RegServer, in any case.\n";

using serverapp::kBadUsage;
using serverapp::kFailed;
using serverapp::Mode;
using serverapp::SwitchName;

// Always returns kBadUsage (2), which keeps wrong command lines apart from failures after parsing
// (kFailed, 1).
int Usage(const std::string& message) {
    std::cerr << "jantrel: " << message << '\n' << kUsage;
    return kBadUsage;
}

// The agent's classes are registered and the activation policy is set before the event loop object
// exists. The whole argv, -Embedding included, goes on to it.
int Serve(int argc, char** argv) {
    agent::ModStartup::Main();
    agent::RegisterAgentClasses(automation::ClassRegistry::Instance());
    // This process makes its own classes, and those its creator provides, itself: the
    // registration names this very executable.
    automation::SetActivationPolicy(automation::ActivationPolicy::LinkedOnly);

    // The windows go to the display when there is one, else offscreen.
    platform::EventLoopApp app(argc, argv, true);
    // Only a warning: serving goes on.
    if (const std::string display = platform::UnreachableDisplay(); !display.empty()) {
        std::cerr
            << "jantrel: the display '" << display
            << "' cannot be reached; the windows are drawn offscreen, where nobody sees them\n";
    }

    // The bus serves the two ProgIDs listed here. The factory makes a new UiAutomation object on
    // each call. RunServer's result becomes the process's exit status.
    bus::ServerSettings settings;
    settings.classes = {agent::kRecordMoveProgID, agent::kApplicationProgID};
    settings.services[bus::kUiAutomationService] = [] {
        return std::make_shared<ui::UiAutomation>();
    };
    return bus::RunServer(settings);
}

}  // namespace

// Every argument is checked before anything is done, so one bad argument anywhere stops the run
// with status 2.
int main(int argc, char** argv) {
    std::optional<Mode> mode;
    std::optional<std::string> services;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::string name = SwitchName(arg);
        std::optional<Mode> given;
        if (name == "embedding") {
            given = Mode::Serve;
        } else if (name == "regserver") {
            given = Mode::Register;
        } else if (name == "unregserver") {
            given = Mode::Unregister;
        } else if (name == "help" || name == "h" || name == "?") {
            given = Mode::Help;
        } else if (name == "services") {
            // The next argument is always taken as the folder, even when it looks like a switch:
            // "--services --help" names a folder "--help". A missing or empty folder is a usage
            // error.
            if (i + 1 >= argc || *argv[i + 1] == '\0') return Usage("--services needs a folder");
            services = argv[++i];
            continue;
        } else {
            return Usage("unknown argument '" + std::string(arg) + "'");
        }
        // Repeating the same mode, as in "-Embedding /embedding", is accepted. Two different modes
        // are not.
        if (mode && *mode != *given) {
            return Usage("give only one of -Embedding, --regserver, --unregserver and --help");
        }
        mode = given;
    }

    // With no mode switch the server serves, so a bare "jantrel" behaves like "jantrel
    // -Embedding".
    switch (mode.value_or(Mode::Serve)) {
        case Mode::Help:
            std::cout << kUsage;
            return 0;
        case Mode::Serve:
            // This check also applies when no mode was given: "jantrel --services DIR" alone is a
            // usage error.
            if (services) return Usage("--services goes with --regserver or --unregserver");
            return Serve(argc, argv);
        case Mode::Register:
        case Mode::Unregister:
            break;
    }

    std::string problem;
    // The default folder is looked up only when --services was not given, so problem is only set
    // on this path.
    if (!services) services = server_app::UserServicesFolder(&problem);
    if (!services) {
        std::cerr << "jantrel: " << problem << '\n';
        return kFailed;
    }
    // Unregistering does not need the executable's path, so it still works after the file was
    // moved.
    if (*mode == Mode::Unregister) return server_app::UnregisterServer(*services, std::cerr);
    const std::string executable = platform::ExecutablePath();
    if (executable.empty()) {
        std::cerr << "jantrel: cannot register: the path of this executable cannot be found "
                     "(was the file moved or removed?); nothing was registered\n";
        return kFailed;
    }
    // An empty path has already failed above, so RegisterServer always receives one, and its
    // status is returned as is.
    return server_app::RegisterServer(executable, *services, std::cerr);
}
