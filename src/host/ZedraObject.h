#pragma once

#include <memory>

#include "automation/Dispatch.h"
#include "host/SimulatedMachine.h"

namespace host {

// The machine-language object (ZedraCoreData.ZedraCoreData): the registers of the machine
// that its Initialize binds it to.
class ZedraObject : public automation::Dispatch {
  public:
    // Binds to the machine that handed out these values; false for any other values.
    bool Initialize(const automation::Variant& process, const automation::Variant& handle);

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;
    std::vector<automation::PropertyInfo> Properties() const override;

  private:
    static const automation::MemberTable<ZedraObject>& Members();
    std::shared_ptr<SimulatedMachine> Machine() const;

    std::weak_ptr<SimulatedMachine> m_Machine;
};

}  // namespace host
