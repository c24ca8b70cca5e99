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

// Makes an object of a class registered with a local server (an executable that the platform
// starts): gets the ProgID and the server's registered command line.
using LocalServerActivator =
    std::function<ObjectRef(const std::string& progID, const std::string& server)>;
void SetLocalServerActivator(LocalServerActivator activator);

// Where CreateObject finds a class.
enum class ActivationPolicy {
    // A ProgID registered under HKEY_CLASSES_ROOT with a local server is made by the
    // activator (error 429 that says so when none is installed); any other from the class
    // registry of this process.
    FollowRegistration,
    // Only from the class registry of this process: the classes linked into it.
    LinkedOnly,
};
void SetActivationPolicy(ActivationPolicy policy);

// The local server registered for a ProgID: the default value of
// HKEY_CLASSES_ROOT\CLSID\<the ProgID's Clsid>\LocalServer32; "" when there is none.
std::string RegisteredLocalServer(const std::string& progID);

// Creates an object from its ProgID as the activation policy says.
ObjectRef CreateObject(const std::string& progID);

}  // namespace automation
