/*
 * Late-bound calls go through Invoke, which raises error 91 for an empty reference and otherwise
 * passes the name, kind and arguments to the object's own invoke. CallMethod, GetProperty and
 * PutProperty only fix the kind. Member implementations then read their arguments with
 * RequiredArg, OptionalArg and CheckArgCount.
 */
#include "automation/Dispatch.h"

#include "automation/AutomationError.h"
#include "platform/system/Text.h"

namespace automation {

bool NamesEqual(std::string_view a, std::string_view b) {
    return platform::EqualsIgnoreCase(a, b);
}

// The folded form is the key that member tables and the class registry store and look up.
std::string FoldName(std::string_view name) {
    return platform::ToUpper(name);
}

Variant Invoke(const ObjectRef& obj, std::string_view member, Kind kind, Args& args) {
    if (!obj) RaiseError(err::ObjectNotSet);
    return obj->invoke(member, kind, args);
}

Variant CallMethod(const ObjectRef& obj, std::string_view member, Args& args) {
    return Invoke(obj, member, Kind::Method, args);
}

Variant GetProperty(const ObjectRef& obj, std::string_view member, Args& args) {
    return Invoke(obj, member, Kind::PropertyGet, args);
}

Variant GetProperty(const ObjectRef& obj, std::string_view member) {
    Args none;
    return Invoke(obj, member, Kind::PropertyGet, none);
}

void PutProperty(const ObjectRef& obj, std::string_view member, Variant value) {
    // The value is the only argument, so it is also the last one, which is where a property put
    // expects it.
    Args args{std::move(value)};
    Invoke(obj, member, Kind::PropertyPut, args);
}

// The count is checked before Missing, so a short list raises error 450 rather than 449.
Variant& RequiredArg(Args& args, std::size_t index) {
    if (index >= args.size()) RaiseError(err::WrongArgumentCount);
    if (args[index].IsMissing()) RaiseError(err::ArgumentNotOptional);
    return args[index];
}

Variant* OptionalArg(Args& args, std::size_t index) {
    if (index >= args.size() || args[index].IsMissing()) return nullptr;
    return &args[index];
}

void CheckArgCount(const Args& args, std::size_t count) {
    if (args.size() > count) RaiseError(err::WrongArgumentCount);
}

void RaiseMemberNotSupported() {
    RaiseError(err::MemberNotSupported);
}

}  // namespace automation
