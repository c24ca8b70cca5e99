#pragma once

#include <string>

#include "automation/Dispatch.h"

namespace testing_support {

// The object that the bridge's test server offers (class JantrelTest.Probe). Members:
//   Echo(v) -> v                        Count(...) -> the number of arguments
//   Swap(a, b)   exchanges two by-reference arguments
//   Raise(number, source, description)  raises that automation error
//   CallBack(obj, member, args...) -> obj.member(args...)   (a call back into the caller)
//   Pid() -> the server's process id
//   Hold(obj) keeps an object; Held() -> it; Drop() lets it go
//   Terminate()  appends "terminate <pid>" to the file JANTREL_TEST_MARKER names
class ProbeObject : public automation::Dispatch {
  public:
    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;

  private:
    automation::ObjectRef m_Held;
};

inline constexpr const char* kProbeProgID = "JantrelTest.Probe";

}  // namespace testing_support
