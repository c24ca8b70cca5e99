#pragma once

#include "automation/Dispatch.h"

namespace agent {

// The agent's second public class (interface _Application): its methods change nothing
// that the agent uses.
class Application : public automation::Dispatch {
  public:
    void Initialize() {}
    void Terminate() {}

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;

  private:
    static const automation::MemberTable<Application>& Members();
};

}  // namespace agent
