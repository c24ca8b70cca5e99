/*
 * Serves the host's context object to the agent by looking up member names in one static member
 * table. Each table entry checks its argument count, converts the arguments with the automation
 * conversions and forwards them to the ContextEvents given at construction. The four property
 * entries only read the stored ContextSettings. invoke, MemberNames and Properties all go through
 * that same table.
 */
#include "host/ContextObject.h"

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/VariantArray.h"

namespace host {

using automation::Args;
using automation::CheckArgCount;
using automation::RequiredArg;
using automation::Variant;

namespace {

// The text of an element for the trace; elements that have none show as empty.
std::string ElementText(const Variant& v) {
    // CStr raises for values it cannot convert; such an element shows as empty text instead of
    // failing the whole call.
    try {
        return automation::CStr(v);
    } catch (const automation::AutomationError&) {
        return {};
    }
}

// Names are compared as automation names; any other name gives empty text, which MachineProperty
// returns as Empty.
std::string MachinePropertyValue(const std::string& name) {
    if (automation::NamesEqual(name, "Units")) return "MM";
    if (automation::NamesEqual(name, "MachineName")) return "Simulated CMM";
    return {};
}

}  // namespace

const automation::MemberTable<ContextObject>& ContextObject::Members() {
    using C = ContextObject;
    // Built once, on first use, and shared by every ContextObject. A nullptr in either handler
    // slot leaves the member without a handler for that way of reaching it; the second slot takes
    // an assigned value and returns nothing.
    static const automation::MemberTable<ContextObject> members = {
        {"CommonDataProcess",
         automation::ReadProperty<C>([](C& c) { return c.m_Settings.process; })},
        {"CommonDataHandle", automation::ReadProperty<C>([](C& c) { return c.m_Settings.handle; })},
        {"Language", automation::ReadProperty<C>([](C& c) { return c.m_Settings.language; })},
        {"ProgramInformationFile",
         automation::ReadProperty<C>([](C& c) { return c.m_Settings.informationFile; })},
        {"CommandPost",
         {[](C& c, Args& a) {
              // Three arguments are required, but only the first, the command text, is read.
              CheckArgCount(a, 3);
              const std::string command = automation::CStr(RequiredArg(a, 0));
              // The identifier from OnCommandPost is the call's result; an automation error it
              // raises passes on to the caller.
              return Variant(c.m_Events.OnCommandPost(command));
          },
          nullptr}},
        {"CommandAbort",
         {[](C& c, Args& a) {
              CheckArgCount(a, 1);
              c.m_Events.OnCommandAbort(automation::CLng(RequiredArg(a, 0)));
              return Variant();
          },
          nullptr}},
        {"CommandPostPriority",
         {[](C&, Args& a) {
              // Accepted and ignored: its one argument is counted but never read.
              CheckArgCount(a, 1);
              return Variant();
          },
          nullptr}},
        {"InstructionAccumulator",
         {nullptr,
          [](C& c, Args& a) {
              CheckArgCount(a, 1);
              const Variant& record = RequiredArg(a, 0);
              if (record.Type() != automation::VarType::Array) {
                  automation::RaiseError(automation::err::TypeMismatch, kErrorSource);
              }
              const automation::VariantArray& r = record.AsArray();
              // Indices 0 and 1 must both exist: bounds 0..1 pass, while bounds 1..3 or 0..0 raise
              // subscript out of range.
              if (r.Dimensions() != 1 || r.LBound() > 0 || r.UBound() < 1) {
                  automation::RaiseError(automation::err::SubscriptOutOfRange, kErrorSource);
              }
              c.m_Events.OnInstruction(ElementText(r.At(0)), ElementText(r.At(1)));
          }}},
        {"AgentComplete",
         {[](C& c, Args& a) {
              CheckArgCount(a, 1);
              c.m_Events.OnAgentComplete(automation::CBool(RequiredArg(a, 0)));
              return Variant();
          },
          nullptr}},
        {"MonitorEventPost",
         {[](C& c, Args& a) {
              CheckArgCount(a, 2);
              // CInt keeps the event type within the Integer range.
              const int16_t type = automation::CInt(RequiredArg(a, 0));
              const Variant& event = RequiredArg(a, 1);
              // Parts that cannot be read stay empty: with a non-array event or a two-dimensional
              // one, all three are empty. With bounds 1..2, parts[0] stays empty and parts[1] and
              // parts[2] come from elements 1 and 2.
              std::string parts[3];
              if (event.Type() == automation::VarType::Array) {
                  const automation::VariantArray& e = event.AsArray();
                  for (int32_t i = 0; i < 3; ++i) {
                      if (e.Dimensions() == 1 && i >= e.LBound() && i <= e.UBound()) {
                          parts[i] = ElementText(e.At(i));
                      }
                  }
              }
              c.m_Events.OnMonitorEvent(type, parts[0], parts[1], parts[2]);
              return Variant();
          },
          nullptr}},
        {"MachineProperty",
         {[](C&, Args& a) {
              CheckArgCount(a, 1);
              const std::string value = MachinePropertyValue(automation::CStr(RequiredArg(a, 0)));
              // Unknown names read as Empty rather than as empty text.
              return value.empty() ? Variant() : Variant(value);
          },
          nullptr}},
    };
    return members;
}

Variant ContextObject::invoke(std::string_view member, automation::Kind kind, Args& args) {
    // Dispatch finds the entry for the member and the kind of access, or raises for one that the
    // table does not hold.
    return Members().Dispatch(*this, member, kind, args);
}

std::vector<std::string> ContextObject::MemberNames() const {
    return Members().Names();
}

std::vector<automation::PropertyInfo> ContextObject::Properties() const {
    return Members().Properties();
}

}  // namespace host
