/*
 * A scriptable test object whose invoke picks a behaviour by comparing the member name with
 * NamesEqual. The three property names go to Property. The other names test argument passing,
 * in-place argument changes, raised errors, calls back into another object, process identity, and
 * keeping an object reference. Flag can be read and written, Label can only be read, and Note can
 * only be written. A Note write stores the same string that Label returns. m_Held keeps a
 * reference from Hold until Drop or Terminate releases it.
 */
#include "bus/ProbeObject.h"

#include <cstdio>
#include <cstdlib>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "platform/system/Process.h"

namespace testing_support {

using automation::Args;
using automation::Variant;

std::vector<std::string> ProbeObject::MemberNames() const {
    return {"Echo", "Count", "Swap",      "Raise", "CallBack", "Pid", "Hold",
            "Held", "Drop",  "Terminate", "Flag",  "Label",    "Note"};
}

std::vector<automation::PropertyInfo> ProbeObject::Properties() const {
    return {{"Flag", true, true}, {"Label", true, false}, {"Note", false, true}};
}

Variant ProbeObject::Property(std::string_view member, automation::Kind kind, Args& args) {
    using automation::NamesEqual;
    // Any kind other than PropertyPut is treated as a read.
    const bool put = kind == automation::Kind::PropertyPut;
    if (NamesEqual(member, "Flag")) {
        if (!put) {
            automation::CheckArgCount(args, 0);
            return Variant(m_bFlag);
        }
        automation::CheckArgCount(args, 1);
        m_bFlag = automation::CBool(automation::RequiredArg(args, 0));
        return {};
    }
    if (NamesEqual(member, "Label") && !put) {
        automation::CheckArgCount(args, 0);
        return Variant(m_sLabel);
    }
    // Note writes m_sLabel, so after Note = "x", reading Label gives "x".
    if (NamesEqual(member, "Note") && put) {
        automation::CheckArgCount(args, 1);
        m_sLabel = automation::CStr(automation::RequiredArg(args, 0));
        return {};
    }
    // Reached for a Label write, a Note read, and any unlisted name.
    automation::RaiseMemberNotSupported();
}

Variant ProbeObject::invoke(std::string_view member, automation::Kind kind, Args& args) {
    using automation::NamesEqual;
    // Property names are checked first, so they never fall through to the method branches.
    for (const char* property : {"Flag", "Label", "Note"})
        if (NamesEqual(member, property)) return Property(member, kind, args);
    if (NamesEqual(member, "Echo")) {
        automation::CheckArgCount(args, 1);
        // args[0] is only read after args is known to hold an element.
        if (args.empty()) automation::RaiseError(automation::err::WrongArgumentCount);
        return args[0];
    }
    // Count accepts any arguments and returns how many there were, so a call with none returns 0.
    if (NamesEqual(member, "Count")) return Variant(static_cast<int32_t>(args.size()));
    if (NamesEqual(member, "Swap")) {
        // The first two arguments are exchanged in place. A caller whose arguments travel back by
        // reference sees them swapped.
        std::swap(automation::RequiredArg(args, 0), automation::RequiredArg(args, 1));
        return {};
    }
    if (NamesEqual(member, "Raise")) {
        throw automation::AutomationError(automation::CLng(automation::RequiredArg(args, 0)),
                                          automation::CStr(automation::RequiredArg(args, 1)),
                                          automation::CStr(automation::RequiredArg(args, 2)));
    }
    if (NamesEqual(member, "CallBack")) {
        const automation::ObjectRef target = automation::CObj(automation::RequiredArg(args, 0));
        const std::string name = automation::CStr(automation::RequiredArg(args, 1));
        // rest starts at index 2. With args (target, "Swap", a, b), the callee turns rest into (b,
        // a), and the loop below writes b and a back into args[2] and args[3].
        Args rest(args.begin() + 2, args.end());
        Variant result = automation::CallMethod(target, name, rest);
        // The callee's changes to the arguments come back to this caller's caller too.
        for (std::size_t i = 0; i < rest.size(); ++i) args[i + 2] = rest[i];
        return result;
    }
    if (NamesEqual(member, "Pid")) return Variant(platform::CurrentProcessId());
    if (NamesEqual(member, "Hold")) {
        m_Held = automation::CObj(automation::RequiredArg(args, 0));
        return {};
    }
    if (NamesEqual(member, "Held")) return Variant(m_Held);
    if (NamesEqual(member, "Drop")) {
        m_Held.reset();
        return {};
    }
    if (NamesEqual(member, "Terminate")) {
        // The marker line "terminate <pid>" is appended only when JANTREL_TEST_MARKER names a file
        // that can be opened. This lets a test see which process ran Terminate.
        m_Held.reset();
        if (const char* marker = std::getenv("JANTREL_TEST_MARKER");
            marker != nullptr && *marker != '\0') {
            if (FILE* f = std::fopen(marker, "a")) {
                std::fprintf(f, "terminate %d\n", static_cast<int>(platform::CurrentProcessId()));
                std::fclose(f);
            }
        }
        return {};
    }
    automation::RaiseMemberNotSupported();
}

}  // namespace testing_support
