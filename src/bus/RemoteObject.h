#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/Dispatch.h"

namespace bus {

// A proxy of an object in another process. invoke() sends the member, the kind and the
// arguments to the object, waits for the reply in the loop, copies the arguments the callee
// changed back, and raises the callee's automation error again. The proxy holds the references
// it was handed and gives them back when it goes.
class RemoteObject : public automation::Dispatch {
  public:
    // The proxy of the object at `path` of `owner` (a unique bus name); a second import of the
    // same object adds a reference to the proxy that exists.
    static std::shared_ptr<RemoteObject> Import(const std::string& owner, const std::string& path);
    ~RemoteObject() override;

    const std::string& Owner() const { return m_sOwner; }
    const std::string& Path() const { return m_sPath; }

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;

  private:
    RemoteObject(std::string owner, std::string path);

    std::string m_sOwner;
    std::string m_sPath;
    uint32_t m_lReferences = 0;
};

}  // namespace bus
