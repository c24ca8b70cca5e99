#pragma once

// The agent and the registry that the agent window's tests give it (FormMainTest.cpp and
// FormMainTest_posix.cpp).
#include <functional>
#include <string>
#include <string_view>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"

namespace testing_support {

// The registry that the window reads while it loads: the maker's "Common" key, which the
// scaling object opens on a screen wider than 800 pixels.
inline const std::string kCommonKey =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n";

// The agent as the window sees it: MainThread and the Cancel property, by name.
class AgentProbe : public automation::Dispatch {
  public:
    int mainThreadCalls = 0;
    bool mainThreadEnded = false;
    bool cancel = false;
    std::function<void()> duringMainThread;

    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override {
        if (automation::NamesEqual(member, "MainThread")) {
            ++mainThreadCalls;
            if (duringMainThread) duringMainThread();
            mainThreadEnded = true;
            return {};
        }
        if (automation::NamesEqual(member, "Cancel")) {
            if (kind == automation::Kind::PropertyPut) {
                cancel = automation::CBool(args.back());
                return {};
            }
            return automation::Variant(cancel);
        }
        automation::RaiseError(automation::err::MemberNotSupported);
    }
};

}  // namespace testing_support
