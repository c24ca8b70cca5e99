// The agent's placement on Linux: in its own process, started by the session bus, when its
// class is registered with a local server.
#include <cstdlib>

#include "AgentPlacement.h"
#include "agent/ClassIds.h"
#include "agent/HostNames.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "platform/system/Files.h"

namespace hostapp {

namespace {
// The bus starts the agent's server with its own environment, not the host's. What the server
// reads as it starts (window system, display, locale) goes to the bus for the servers it starts;
// an unset one goes as empty (read as unset), so that a value an earlier host left does not
// stay. The rest goes to the host's own server only.
constexpr const char* kStartEnvironment[] = {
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
// Given to the bus only when set: other servers of the bus need them as the session has them.
constexpr const char* kStartEnvironmentWhenSet[] = {
    "HOME", "TMPDIR", "XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
};
// Read by the agent later: files and folders, made absolute against the host's folder.
constexpr const char* kServerEnvironment[] = {
    "JANTREL_REGISTRY",
    "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",
};
// The help viewer: a program looked for on PATH, or a file name when it holds a "/".
constexpr const char* kHelpViewerVariable = "JANTREL_HELP_VIEWER";

std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::map<std::string, std::string> StartEnvironment() {
    std::map<std::string, std::string> environment;
    for (const char* name : kStartEnvironment) environment[name] = Value(name);
    for (const char* name : kStartEnvironmentWhenSet)
        if (!Value(name).empty()) environment[name] = Value(name);
    return environment;
}

std::map<std::string, std::string> ServerEnvironment(const std::string& folder) {
    std::map<std::string, std::string> environment;
    for (const char* name : kServerEnvironment) {
        const std::string value = Value(name);
        environment[name] = value.empty() ? value : AbsolutePath(value, folder);
    }
    const std::string viewer = Value(kHelpViewerVariable);
    environment[kHelpViewerVariable] =
        viewer.find('/') == std::string::npos ? viewer : AbsolutePath(viewer, folder);
    // The agent's process works in the host's folder (and refuses the session when it cannot).
    environment[bus::kCreatorFolderVariable] = folder;
    return environment;
}
}  // namespace

host::AgentLink PrepareAgentLink(bool inProcess, const std::string& folder) {
    host::AgentLink link = host::InProcessAgentLink();
    if (inProcess) {
        automation::SetActivationPolicy(automation::ActivationPolicy::LinkedOnly);
        return link;
    }
    if (automation::RegisteredLocalServer(agent::kRecordMoveProgID).empty()) return link;

    bus::ClientSettings settings;
    settings.providedClasses = {agent::kZedraProgID, agent::kContextServerProgID};
    settings.activationEnvironment = StartEnvironment();
    settings.serverEnvironment = ServerEnvironment(folder);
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
    link.describeLoss = [](const automation::ObjectRef& agent) {
        return bus::DescribeServerLoss(agent);
    };
    link.abandonCalls = [] { bus::AbandonCalls(); };
    return link;
}

}  // namespace hostapp
