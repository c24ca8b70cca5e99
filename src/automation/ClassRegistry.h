#pragma once

#include <functional>
#include <map>
#include <string>

#include "automation/Variant.h"

namespace automation {

using ClassFactory = std::function<ObjectRef()>;

// The classes that CreateObject can make, by ProgID (compared case-insensitively).
class ClassRegistry {
  public:
    static ClassRegistry& Instance();

    void Register(const std::string& progID, ClassFactory factory);
    void Unregister(const std::string& progID);
    bool IsRegistered(const std::string& progID) const;
    // A new object of the class; error 429 for an unknown ProgID or a factory that makes none.
    ObjectRef Create(const std::string& progID) const;

  private:
    std::map<std::string, ClassFactory> m_Factories;
};

// Creates an object from its ProgID through the process's class registry.
ObjectRef CreateObject(const std::string& progID);

}  // namespace automation
