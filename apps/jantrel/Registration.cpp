#include "Registration.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "ServiceFiles.h"
#include "agent/ClassIds.h"
#include "automation/IgnoreErrors.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"
#include "settings/RegEntry.h"

namespace server_app {

namespace {

constexpr int kFailed = 1;
constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";

// A service file as it was before this run wrote it: its contents, or none.
struct PreviousFile {
    std::string path;
    std::optional<std::string> content;
};

// Gives the written service files back what they held before (removes the new ones). Returns
// what could not be put back, for the message.
std::string PutBack(const std::vector<PreviousFile>& written) {
    std::string failures;
    for (const PreviousFile& file : written) {
        std::string problem;
        if (file.content) {
            if (!platform::WriteFileAtomically(file.path, *file.content, &problem)) {
                failures += "; " + file.path + " could not be put back: " + problem;
            }
            continue;
        }
        std::error_code error;
        std::filesystem::remove(file.path, error);
        if (error) failures += "; " + file.path + " could not be removed: " + error.message();
    }
    return failures;
}

// One key's default value as a section of a .reg text.
platform::RegSection DefaultValue(const std::string& path, const std::string& text) {
    std::string bytes = platform::Utf8ToUtf16Bytes(text);
    bytes.append(2, '\0');
    platform::RegSection section;
    section.path = std::string(kClassesRoot) + "\\" + path;
    section.values.push_back({"", platform::RegValueData{platform::kRegSz, std::move(bytes)}});
    return section;
}

// The class registrations of every class of the server, as one change of the store.
platform::RegText ClassRegistrations(const std::string& executable) {
    platform::RegText text;
    auto add = [&](const std::string& path, const std::string& value) {
        text.sections.push_back(DefaultValue(path, value));
    };
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        const std::string classKey = std::string("CLSID\\") + c.classId;
        add(c.progID, c.progID);
        add(std::string(c.progID) + "\\Clsid", c.classId);
        add(classKey, c.progID);
        add(classKey + "\\LocalServer32", executable);
        add(classKey + "\\ProgID", c.progID);
        add(classKey + "\\TypeLib", agent::kTypeLibraryId);
    }
    add(std::string("TypeLib\\") + agent::kTypeLibraryId + "\\" + agent::kTypeLibraryVersion,
        agent::kTypeLibraryName);
    return text;
}

// The keys below HKEY_CLASSES_ROOT that a registration makes, outermost only.
std::vector<std::string> RegisteredKeys() {
    std::vector<std::string> keys;
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        keys.push_back(c.progID);
        keys.push_back(std::string("CLSID\\") + c.classId);
    }
    keys.push_back(std::string("TypeLib\\") + agent::kTypeLibraryId);
    return keys;
}

// What the store said was wrong, or else what it was asked to do.
std::string StoreProblem(const std::string& otherwise) {
    const std::string problem = platform::RegistryProblem();
    return problem.empty() ? platform::RegistryFilePath() + otherwise : problem;
}

// Makes the folder with every missing folder before it.
bool MakeFolder(const std::string& folder, std::string* problem) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status)) return true;
    if (std::filesystem::exists(status)) {
        *problem = "the services folder " + folder + " is not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        *problem = "the services folder " + folder + " cannot be made: " + error.message();
        return false;
    }
    return true;
}

}  // namespace

int RegisterServer(const std::string& executable, const std::string& servicesFolder,
                   std::ostream& err) {
    auto fail = [&](const std::string& problem) {
        err << "jantrel: cannot register: " << problem << "; nothing was registered\n";
        return kFailed;
    };
    // A service file that is not UTF-8 is refused by the bus, and the store keeps UTF-8 text.
    if (!platform::IsValidUtf8(executable)) {
        return fail("the path of this executable is not UTF-8 text: " + executable);
    }
    // A store that cannot be parsed is never written: find that out before any file changes.
    if (std::shared_ptr<const platform::RegTree> tree;
        platform::LoadRegistry(tree) == platform::StoreStatus::Unparsable) {
        return fail("the registry store cannot be read: " + StoreProblem(" cannot be read"));
    }
    std::string problem;
    if (!MakeFolder(servicesFolder, &problem)) return fail(problem);

    // What each service file holds now, so that a failure can put it back.
    std::vector<PreviousFile> previous;
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        PreviousFile file{ServiceFilePath(servicesFolder, c.progID), std::nullopt};
        platform::ReadFailure failure = platform::ReadFailure::None;
        file.content = platform::ReadRegularFile(file.path, &failure, &problem);
        if (!file.content && failure != platform::ReadFailure::Missing) {
            return fail(file.path + " cannot be replaced: " + problem);
        }
        previous.push_back(std::move(file));
    }

    std::vector<PreviousFile> written;
    for (size_t i = 0; i < previous.size(); ++i) {
        const std::string text = ServiceFileText(agent::kAgentClasses[i].progID, executable);
        if (!platform::WriteFileAtomically(previous[i].path, text, &problem)) {
            return fail(previous[i].path + " cannot be written: " + problem + PutBack(written));
        }
        written.push_back(previous[i]);
    }

    const platform::RegText registrations = ClassRegistrations(executable);
    const platform::StoreStatus status = platform::ChangeRegistry([&](platform::RegTree& tree) {
        tree.Apply(registrations);
        return true;
    });
    if (status != platform::StoreStatus::Ok) {
        const std::string why = status == platform::StoreStatus::Unparsable
                                    ? StoreProblem(" cannot be read")
                                    : StoreProblem(" cannot be written");
        return fail("the class registrations cannot be written: " + why + PutBack(written));
    }
    return 0;
}

int UnregisterServer(const std::string& servicesFolder, std::ostream& err) {
    for (const agent::AgentClass& c : agent::kAgentClasses) RegEntry().RemoveProgID(c.progID);
    // Keys that the removal by ProgID cannot reach: a class or type library key whose ProgID
    // key is gone already.
    std::string remaining;
    for (const std::string& key : RegisteredKeys()) {
        int32_t status = platform::kErrorSuccess;
        if (!platform::RegKey::Open(platform::kHkeyClassesRoot, key, &status)) {
            if (status == platform::kErrorFileNotFound) continue;
            remaining = StoreProblem(" cannot be read");
            break;
        }
        automation::IgnoreAutomationErrors(
            [&] { RegEntry().DeleteInternal(platform::kHkeyClassesRoot, key); });
        if (platform::RegKey::Open(platform::kHkeyClassesRoot, key)) {
            remaining = std::string(kClassesRoot) + "\\" + key +
                        " cannot be removed: " + StoreProblem(" cannot be written");
            break;
        }
    }
    if (!remaining.empty()) {
        err << "jantrel: cannot unregister: " << remaining
            << "; the service files were left in place\n";
        return kFailed;
    }

    int result = 0;
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        const std::string path = ServiceFilePath(servicesFolder, c.progID);
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        if (!std::filesystem::exists(status) && !error) continue;
        if (std::filesystem::is_directory(status)) {
            err << "jantrel: cannot unregister: " << path << " is a folder, not a service file\n";
            result = kFailed;
            continue;
        }
        std::filesystem::remove(path, error);
        if (error) {
            err << "jantrel: cannot unregister: " << path
                << " cannot be removed: " << error.message() << '\n';
            result = kFailed;
        }
    }
    return result;
}

}  // namespace server_app
