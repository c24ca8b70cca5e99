#pragma once

#include <functional>

#include "automation/Dispatch.h"

namespace host {

// The context server (Kestrovane.Application): tells whether a host context exists.
class ContextServer : public automation::Dispatch {
  public:
    // onlineContext gives the context of a running session, or nothing when none runs.
    explicit ContextServer(std::function<automation::ObjectRef()> onlineContext)
        : m_OnlineContext(std::move(onlineContext)) {}

    automation::ObjectRef GetContext(const std::string& name) const;

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;

  private:
    std::function<automation::ObjectRef()> m_OnlineContext;
};

}  // namespace host
