// jantrel.exe: the agent's automation server on Windows. COM starts it (-Embedding) when a
// creator first asks for one of its classes; it serves them until the last object is released.
// /RegServer and /UnregServer register it with COM.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ComRegistration.h"
#include "Switches.h"
#include "agent/ClassIds.h"
#include "agent/ModStartup.h"
#include "automation/ClassRegistry.h"
#include "com/LocalServer.h"
#include "platform/system/CommandLine.h"
#include "platform/system/Events.h"
#include "platform/system/Process.h"

namespace {

constexpr const char* kUsage =
    "usage: jantrel -Embedding     serve the agent's classes to COM until the last object is\n"
    "                              released (COM starts it so; /Automation is the same)\n"
    "       jantrel /RegServer     register the agent's classes and their type library with\n"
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

// How long a started server waits for its first object before it ends.
constexpr uint32_t kFirstObjectTimeoutMs = 30 * 1000;

// Serves the agent's classes to COM on this thread (a single-threaded apartment, where the
// loop, the windows and every call run) until the last object handed out is released, or no
// object was asked for within kFirstObjectTimeoutMs.
int Serve(int argc, char** argv) {
    const com::Apartment apartment;
    if (!apartment.Started()) {
        std::cerr << "jantrel: COM cannot be started on this thread\n";
        return kFailed;
    }
    agent::ModStartup::Main();
    automation::ClassRegistry& registry = automation::ClassRegistry::Instance();
    agent::RegisterAgentClasses(registry);
    // This process makes its own classes, and those its creator provides, itself: the
    // registration names this very executable.
    automation::SetActivationPolicy(automation::ActivationPolicy::LinkedOnly);
    platform::EventLoopApp app(argc, argv, true);

    std::vector<com::ServedClass> classes;
    for (const agent::AgentClass& agentClass : agent::kAgentClasses) {
        const std::string progID = agentClass.progID;
        classes.push_back(
            {agentClass.classId, progID, [&registry, progID] { return registry.Create(progID); }});
    }
    std::string problem;
    if (!com::ServeUntilReleased(classes, kFirstObjectTimeoutMs, &problem)) {
        std::cerr << "jantrel: " << problem << '\n';
        return kFailed;
    }
    return 0;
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
            return Serve(argc, argv);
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
