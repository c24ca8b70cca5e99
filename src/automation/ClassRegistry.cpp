#include "automation/ClassRegistry.h"

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"

namespace automation {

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

ObjectRef CreateObject(const std::string& progID) {
    return ClassRegistry::Instance().Create(progID);
}

}  // namespace automation
