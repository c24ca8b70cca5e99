/*
 * Exposes a simulated machine's registers through the automation dispatch interface. Initialize
 * binds the object weakly to the machine that SimulatedMachine::Find locates by process and handle
 * values. Every register member then goes through Machine, which raises the not-initialized error
 * when no binding was made or the machine is gone. invoke, MemberNames and Properties all read the
 * same static member table.
 */
#include "host/ZedraObject.h"

#include "automation/AutomationError.h"
#include "automation/Conversions.h"

namespace host {

using automation::Args;
using automation::Variant;

namespace {
constexpr const char* kSource = "ZedraCoreData.ZedraCoreData";

[[noreturn]] void RaiseNotInitialized() {
    throw automation::AutomationError(automation::err::ObjectErrorBase + 1, kSource,
                                      "The machine-language object is not initialized.");
}
}  // namespace

bool ZedraObject::Initialize(const Variant& process, const Variant& handle) {
    // Non-numeric values give false instead of raising a conversion error, and a failed call
    // leaves any earlier binding in place.
    if (!process.IsNumeric() || !handle.IsNumeric()) return false;
    auto machine = SimulatedMachine::Find(automation::CLng(process), automation::CLng(handle));
    if (!machine) return false;
    m_Machine = machine;
    return true;
}

std::shared_ptr<SimulatedMachine> ZedraObject::Machine() const {
    auto machine = m_Machine.lock();
    // An expired weak pointer and one never set look the same, so both raise this error.
    if (!machine) RaiseNotInitialized();
    return machine;
}

const automation::MemberTable<ZedraObject>& ZedraObject::Members() {
    using automation::CheckArgCount;
    using automation::RequiredArg;
    // Built once on first use and shared by every object; each entry receives the object and the
    // call's arguments.
    static const automation::MemberTable<ZedraObject> members = {
        {"Initialize",
         {[](ZedraObject& z, Args& a) {
              CheckArgCount(a, 2);
              return Variant(z.Initialize(RequiredArg(a, 0), RequiredArg(a, 1)));
          },
          nullptr}},
        {"s",
         {[](ZedraObject& z, Args& a) {
              CheckArgCount(a, 2);
              const int16_t index = automation::CInt(RequiredArg(a, 0));
              const int16_t sub = automation::CInt(RequiredArg(a, 1));
              // Read before the subscript checks, so an unbound object raises the not-initialized
              // error rather than a subscript error.
              const Point3& p = z.Machine()->StartRegisters();
              // The second subscript must be 0, and the first must be 2, 3 or 4, which give x, y
              // and z; anything else raises SubscriptOutOfRange. Example: (3, 0) returns the y
              // start register.
              if (sub != 0) automation::RaiseError(automation::err::SubscriptOutOfRange, kSource);
              switch (index) {
                  case 2:
                      return Variant(p.x);
                  case 3:
                      return Variant(p.y);
                  case 4:
                      return Variant(p.z);
                  default:
                      automation::RaiseError(automation::err::SubscriptOutOfRange, kSource);
              }
          },
          nullptr}},
        {"S0D", automation::ReadProperty<ZedraObject>(
                    [](ZedraObject& z) { return z.Machine()->Answer(); })},
        {"s8", automation::ReadProperty<ZedraObject>(
                   [](ZedraObject& z) { return z.Machine()->Captured().x; })},
        {"s10", automation::ReadProperty<ZedraObject>(
                    [](ZedraObject& z) { return z.Machine()->Captured().y; })},
        {"s11", automation::ReadProperty<ZedraObject>(
                    [](ZedraObject& z) { return z.Machine()->Captured().z; })},
    };
    return members;
}

Variant ZedraObject::invoke(std::string_view member, automation::Kind kind, Args& args) {
    return Members().Dispatch(*this, member, kind, args);
}

std::vector<std::string> ZedraObject::MemberNames() const {
    return Members().Names();
}

std::vector<automation::PropertyInfo> ZedraObject::Properties() const {
    return Members().Properties();
}

}  // namespace host
