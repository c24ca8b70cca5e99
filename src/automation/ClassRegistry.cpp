#include "automation/ClassRegistry.h"

#include <optional>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "platform/registry/RegKey.h"

namespace automation {

namespace {

struct Activation {
    LocalServerActivator activator;
    ActivationPolicy policy = ActivationPolicy::FollowRegistration;
};

Activation& CurrentActivation() {
    static Activation activation;
    return activation;
}

// The default value of a subkey, whole; std::nullopt when the key or the value is missing or
// the store cannot be read.
std::optional<std::string> SubkeyDefault(const platform::RegKey& key, const std::string& subkey) {
    const platform::RegKey sub = platform::RegKey::Open(key.Handle(), subkey);
    if (!sub) return std::nullopt;
    return sub.Text("");
}

}  // namespace

ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::Register(const std::string& progID, ClassFactory factory) {
    m_Factories[FoldName(progID)] = std::move(factory);
}

void ClassRegistry::Unregister(const std::string& progID) {
    m_Factories.erase(FoldName(progID));
}

bool ClassRegistry::IsRegistered(const std::string& progID) const {
    return m_Factories.count(FoldName(progID)) != 0;
}

ObjectRef ClassRegistry::Create(const std::string& progID) const {
    const auto it = m_Factories.find(FoldName(progID));
    if (it == m_Factories.end()) RaiseError(err::CannotCreateObject);
    ObjectRef obj = it->second();
    if (!obj) RaiseError(err::CannotCreateObject);
    return obj;
}

void SetLocalServerActivator(LocalServerActivator activator) {
    CurrentActivation().activator = std::move(activator);
}

void SetActivationPolicy(ActivationPolicy policy) {
    CurrentActivation().policy = policy;
}

std::string RegisteredLocalServer(const std::string& progID) {
    // A ProgID is one key name: an empty one would name the hive itself, and one with a "\"
    // a key further down.
    if (progID.empty() || progID.find('\\') != std::string::npos) return {};
    std::optional<std::string> classId;
    {
        const platform::RegKey progIdKey =
            platform::RegKey::Open(platform::kHkeyClassesRoot, progID);
        if (!progIdKey) return {};
        classId = SubkeyDefault(progIdKey, "Clsid");
    }
    if (!classId || classId->empty()) return {};
    const platform::RegKey classKey =
        platform::RegKey::Open(platform::kHkeyClassesRoot, "CLSID\\" + *classId);
    if (!classKey) return {};
    return SubkeyDefault(classKey, "LocalServer32").value_or("");
}

ObjectRef CreateObject(const std::string& progID) {
    if (CurrentActivation().policy == ActivationPolicy::FollowRegistration) {
        if (const std::string server = RegisteredLocalServer(progID); !server.empty()) {
            // A copy: the activator may install another while it runs.
            const LocalServerActivator activator = CurrentActivation().activator;
            // Never a linked class in its place: the registration says where the class lives.
            if (!activator) {
                throw AutomationError(err::CannotCreateObject, "",
                                      progID + " is registered with a local server '" + server +
                                          "' that this process cannot start");
            }
            ObjectRef obj = activator(progID, server);
            if (!obj) RaiseError(err::CannotCreateObject);
            return obj;
        }
    }
    return ClassRegistry::Instance().Create(progID);
}

}  // namespace automation
