// The parts of the agent's placement that are the same on every system; PrepareAgentLink is in
// AgentPlacement_bus.cpp (Linux: the session bus) and AgentPlacement_win.cpp (Windows).
#include "AgentPlacement.h"

#include "agent/HostNames.h"
#include "automation/AutomationError.h"

namespace hostapp {

namespace {
// A name that does not depend on the working folder: from the root ("/..."), and on Windows
// also one with a drive ("C:\...", "C:...") or from the root of the current drive or a share
// ("\...", "\\server\...").
bool IsAbsolute(const std::string& path) {
#if defined(_WIN32)
    if (path.size() >= 2 && path[1] == ':') return true;
    return path.front() == '/' || path.front() == '\\';
#else
    return path.front() == '/';
#endif
}

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
}  // namespace

std::string AbsolutePath(const std::string& path, const std::string& folder) {
    if (path.empty() || IsAbsolute(path)) return path;
    // A root folder ("/", "C:\") ends in its separator already.
    if (!folder.empty() && (folder.back() == '/' || folder.back() == kSeparator))
        return folder + path;
    return folder + kSeparator + path;
}

host::AgentLink FailingAgentLink(const std::string& why) {
    host::AgentLink link = host::InProcessAgentLink();
    link.create = [why]() -> automation::ObjectRef {
        throw automation::AutomationError(
            automation::err::CannotCreateObject, agent::kRecordMoveProgID,
            automation::StandardDescription(automation::err::CannotCreateObject) + ": " +
                agent::kRecordMoveProgID + ": " + why);
    };
    return link;
}

}  // namespace hostapp
