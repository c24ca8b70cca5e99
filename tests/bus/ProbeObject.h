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
// and the properties
//   Flag         read and write, a Boolean (false at first)
//   Label        read only, "probe" and then the last Note
//   Note         write only, a text that Label reads from then on
class ProbeObject : public automation::Dispatch {
  public:
    automation::Variant invoke(std::string_view member, automation::Kind kind,
                               automation::Args& args) override;
    std::vector<std::string> MemberNames() const override;
    std::vector<automation::PropertyInfo> Properties() const override;

  private:
    automation::Variant Property(std::string_view member, automation::Kind kind,
                                 automation::Args& args);

    automation::ObjectRef m_Held;
    bool m_bFlag = false;
    std::string m_sLabel = "probe";
};

inline constexpr const char* kProbeProgID = "JantrelTest.Probe";

}  // namespace testing_support
