#include "ComRegistration.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "agent/ClassIds.h"
#include "agent/ModStartup.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Dispatch.h"
#include "automation/IgnoreErrors.h"
#include "com/TypeLibrary.h"
#include "platform/registry/RegKey.h"
#include "settings/RegEntry.h"

namespace server_app {

namespace {

constexpr int kFailed = 1;
constexpr const char* kClassesKey = "Software\\Classes";
constexpr const char* kTypeLibraryFile = "Jantrel.tlb";
constexpr uint16_t kMajor = 1;
constexpr uint16_t kMinor = 0;

using com::RegistrationScope;

// A path of the file system from UTF-8 text.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A seam of the tests: JANTREL_TEST_PER_USER_CLASSES=1 registers for the current user even
// when HKEY_LOCAL_MACHINE may be written, as for a user without the right to.
bool PerUserForced() {
    const char* value = std::getenv("JANTREL_TEST_PER_USER_CLASSES");
    return value != nullptr && std::string(value) == "1";
}

platform::RegKeyHandle HiveOf(RegistrationScope scope) {
    return scope == RegistrationScope::Machine ? platform::kHkeyLocalMachine
                                               : platform::kHkeyCurrentUser;
}

const char* HiveName(RegistrationScope scope) {
    return scope == RegistrationScope::Machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The place of the registration: HKEY_LOCAL_MACHINE's classes when this user may write them.
RegistrationScope ChooseScope() {
    if (PerUserForced()) return RegistrationScope::User;
    // The registry is opened through this project's functions first, so that the tests' seam
    // of the registry (JANTREL_TEST_REGISTRY_KEY) is in place when the system's are called.
    platform::RegKey::Open(platform::kHkeyLocalMachine, "");
    return com::MachineClassesWritable() ? RegistrationScope::Machine : RegistrationScope::User;
}

// The command line of the server as LocalServer32 holds it: quoted when the path has a blank.
std::string ServerCommand(const std::string& executable) {
    if (executable.find_first_of(" \t") == std::string::npos) return executable;
    return "\"" + executable + "\"";
}

// The type library's file: beside the executable for every user (the program folder, where the
// language libraries are, is what every user reads and the one who may write the machine's
// classes may write); in the user's local application data for one user, who may not be
// allowed to write the program folder.
std::optional<std::string> TypeLibraryPath(RegistrationScope scope, const std::string& executable) {
    if (scope == RegistrationScope::Machine) {
        return executable.substr(0, executable.find_last_of("\\/") + 1) + kTypeLibraryFile;
    }
    const std::optional<std::string> folder = com::UserLibraryFolder();
    if (!folder) return std::nullopt;
    return *folder + "\\Hollerstam\\Jantrel\\" + kTypeLibraryFile;
}

// The classes' members, read from an object of each class made as CreateObject makes it.
com::TypeLibraryDescription DescribeClasses() {
    automation::ClassRegistry registry;
    agent::RegisterAgentClasses(registry);
    com::TypeLibraryDescription library;
    library.libraryId = agent::kTypeLibraryId;
    library.name = agent::kTypeLibraryName;
    library.majorVersion = kMajor;
    library.minorVersion = kMinor;
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        com::TypeLibraryClass described{c.typeName, c.classId, c.interfaceId, {}};
        const automation::ObjectRef object = registry.Create(c.progID);
        const auto properties = object->Properties();
        for (const std::string& name : object->MemberNames()) {
            com::TypeLibraryMember member{name, false, false, false};
            for (const automation::PropertyInfo& p : properties) {
                if (automation::NamesEqual(p.name, name)) {
                    member = {name, true, p.readable, p.writable};
                }
            }
            described.members.push_back(member);
        }
        library.classes.push_back(std::move(described));
    }
    return library;
}

// Makes a key below the classes' root and writes its default value.
bool WriteKey(platform::RegKeyHandle root, const std::string& path, const std::string& value,
              std::string* problem) {
    int32_t status = platform::kErrorSuccess;
    platform::RegKey key = platform::RegKey::Create(root, path, &status);
    if (key) status = key.SetText("", value);
    if (status == platform::kErrorSuccess) return true;
    *problem = path + " cannot be written (error " + std::to_string(status) + ")";
    return false;
}

// The keys of the registration below a classes' root, outermost only.
std::vector<std::string> RegisteredKeys() {
    std::vector<std::string> keys;
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        keys.push_back(c.progID);
        keys.push_back(std::string("CLSID\\") + c.classId);
        keys.push_back(std::string("Interface\\") + c.interfaceId);
    }
    keys.push_back(std::string("TypeLib\\") + agent::kTypeLibraryId);
    return keys;
}

// Removes the registration of one place; what stays, for the message ("" when nothing).
std::string RemoveFrom(RegistrationScope scope) {
    std::string remaining;
    const std::optional<std::string> library =
        com::RegisteredTypeLibraryPath(agent::kTypeLibraryId, kMajor, kMinor);
    std::string problem;
    if (library &&
        !com::UnregisterTypeLibrary(agent::kTypeLibraryId, kMajor, kMinor, scope, &problem)) {
        remaining += "; " + problem;
    }
    if (library && !com::RegisteredTypeLibraryPath(agent::kTypeLibraryId, kMajor, kMinor)) {
        std::error_code error;
        std::filesystem::remove(PathOf(*library), error);
    }
    const platform::RegKey root = platform::RegKey::Open(HiveOf(scope), kClassesKey);
    if (!root) return remaining;
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        RegEntry().RemoveProgID(c.progID, root.Handle());
    }
    // What the removal by ProgID cannot reach: a class key whose ProgID key is gone already,
    // the interfaces.
    for (const std::string& key : RegisteredKeys()) {
        if (!platform::RegKey::Open(root.Handle(), key)) continue;
        automation::IgnoreAutomationErrors([&] { RegEntry().DeleteInternal(root.Handle(), key); });
        if (platform::RegKey::Open(root.Handle(), key)) {
            remaining += std::string("; ") + HiveName(scope) + "\\" + kClassesKey + "\\" + key +
                         " cannot be removed";
        }
    }
    return remaining;
}

}  // namespace

int RegisterComServer(const std::string& executable, std::ostream& err) {
    const RegistrationScope scope = ChooseScope();
    auto fail = [&](const std::string& problem) {
        const std::string left = RemoveFrom(scope);
        err << "jantrel: cannot register: " << problem
            << (left.empty() ? "; nothing was registered" : left) << '\n';
        return kFailed;
    };
    int32_t status = platform::kErrorSuccess;
    const platform::RegKey root = platform::RegKey::Create(HiveOf(scope), kClassesKey, &status);
    if (!root) {
        return fail(std::string(HiveName(scope)) + "\\" + kClassesKey + " cannot be opened");
    }
    std::string problem;
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        const std::string classKey = std::string("CLSID\\") + c.classId;
        const std::pair<std::string, std::string> keys[] = {
            {c.progID, c.progID},
            {std::string(c.progID) + "\\CLSID", c.classId},
            {classKey, c.progID},
            {classKey + "\\ProgID", c.progID},
            {classKey + "\\LocalServer32", ServerCommand(executable)},
            {classKey + "\\TypeLib", agent::kTypeLibraryId},
            {classKey + "\\Version", agent::kTypeLibraryVersion},
        };
        for (const auto& [path, value] : keys) {
            if (!WriteKey(root.Handle(), path, value, &problem)) return fail(problem);
        }
    }

    const std::optional<std::string> library = TypeLibraryPath(scope, executable);
    if (!library) return fail("the local application data folder is not known");
    std::error_code error;
    std::filesystem::create_directories(PathOf(*library).parent_path(), error);
    if (error) return fail("the folder of " + *library + " cannot be made: " + error.message());
    com::TypeLibraryDescription description;
    try {
        description = DescribeClasses();
    } catch (const automation::AutomationError& e) {
        return fail("the classes cannot be described: " + e.Description());
    }
    if (!com::WriteTypeLibrary(description, *library, &problem)) {
        return fail("the type library cannot be written: " + problem);
    }
    if (!com::RegisterTypeLibrary(*library, scope, &problem)) return fail(problem);
    return 0;
}

int UnregisterComServer(std::ostream& err) {
    std::string remaining;
    // The registration for every user is removed only by a user who may write it; one who may
    // not is told that it stays.
    platform::RegKey::Open(platform::kHkeyLocalMachine, "");  // the tests' seam first
    if (com::MachineClassesWritable()) {
        remaining += RemoveFrom(RegistrationScope::Machine);
    } else if (platform::RegKey::Open(platform::kHkeyLocalMachine,
                                      std::string(kClassesKey) + "\\" + agent::kRecordMoveProgID)) {
        remaining +=
            "; the registration for every user (HKEY_LOCAL_MACHINE) stays: this user may "
            "not change it";
    }
    remaining += RemoveFrom(RegistrationScope::User);
    if (remaining.empty()) return 0;
    err << "jantrel: cannot unregister" << remaining << '\n';
    return kFailed;
}

}  // namespace server_app
