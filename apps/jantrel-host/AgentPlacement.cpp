#include "AgentPlacement.h"

#include <cstdlib>

#include "agent/ClassIds.h"
#include "agent/HostNames.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "platform/Files.h"

namespace hostapp {

namespace {
// What the agent's process needs of the host's environment: the bus starts servers with its
// own, so the host hands these over. An unset one goes as empty (which these programs read as
// unset), so that a value left on the bus by an earlier host does not stay.
constexpr const char* kAgentEnvironment[] = {
    "JANTREL_REGISTRY",
    "JANTREL_HELP_VIEWER",
    "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",
    "LANG",
    "LANGUAGE",
    "LC_ALL",
    "LC_MESSAGES",
    "LC_NUMERIC",
    "LC_CTYPE",
    "LC_TIME",
    "LC_COLLATE",
    "QT_QPA_PLATFORM",
    "QT_ENABLE_HIGHDPI_SCALING",
    "QT_SCALE_FACTOR",
    "QT_FONT_DPI",
};
// Handed over only when set: other servers of the bus need them as the session has them.
constexpr const char* kAgentEnvironmentWhenSet[] = {
    "HOME", "TMPDIR", "XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
};

std::map<std::string, std::string> AgentEnvironment() {
    std::map<std::string, std::string> environment;
    for (const char* name : kAgentEnvironment) {
        const char* value = std::getenv(name);
        environment[name] = value ? value : "";
    }
    for (const char* name : kAgentEnvironmentWhenSet)
        if (const char* value = std::getenv(name); value && *value) environment[name] = value;
    // Relative file names that the host hands over are relative to its own folder.
    environment[bus::kCreatorFolderVariable] = platform::CurrentFolder();
    return environment;
}
}  // namespace

host::AgentLink PrepareAgentLink(bool inProcess) {
    host::AgentLink link = host::InProcessAgentLink();
    if (inProcess) {
        automation::SetActivationPolicy(automation::ActivationPolicy::LinkedOnly);
        return link;
    }
    if (automation::RegisteredLocalServer(agent::kRecordMoveProgID).empty()) return link;

    bus::ClientSettings settings;
    settings.providedClasses = {agent::kZedraProgID, agent::kContextServerProgID};
    settings.activationEnvironment = AgentEnvironment();
    try {
        bus::InitClient(settings);
    } catch (const automation::AutomationError& e) {
        link.create = [e]() -> automation::ObjectRef { throw e; };
        return link;
    }
    bus::InstallActivator();
    link.windows = [](const automation::ObjectRef& agent) {
        return bus::GetProcessService(agent, bus::kUiAutomationService);
    };
    link.watch = [](const automation::ObjectRef& agent, std::function<void()> lost) {
        bus::WatchServer(agent, std::move(lost));
    };
    return link;
}

}  // namespace hostapp
