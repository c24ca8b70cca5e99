#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automation/Variant.h"

namespace automation {

// How a member is invoked.
enum class Kind { Method, PropertyGet, PropertyPut };

// Arguments in call order. Every argument is passed by reference: a callee may assign to
// an element and the caller sees the new value. For a property put the value is the last one.
using Args = std::vector<Variant>;

// A member that is a property: read without arguments, written with one value, or both. A bus
// lists it as a property; members that take arguments are methods, also when late binding reads
// them.
struct PropertyInfo {
    std::string name;
    bool readable = false;
    bool writable = false;
};

// A late-bound automation object.
class Dispatch {
  public:
    virtual ~Dispatch() = default;
    // Invokes a member by name, compared case-insensitively; error 438 for an unknown member.
    virtual Variant invoke(std::string_view member, Kind kind, Args& args) = 0;
    // The names of the members, as declared, for a caller that lists them (a bus's
    // introspection); empty when the object does not tell.
    virtual std::vector<std::string> MemberNames() const { return {}; }
    // The members among those that are properties, in declaration order; empty when the object
    // does not tell or has none.
    virtual std::vector<PropertyInfo> Properties() const { return {}; }
};

// Member names compare case-insensitively (ASCII).
bool NamesEqual(std::string_view a, std::string_view b);
std::string FoldName(std::string_view name);

// Late-bound calls on a possibly empty reference; Nothing raises error 91.
Variant Invoke(const ObjectRef& obj, std::string_view member, Kind kind, Args& args);
Variant CallMethod(const ObjectRef& obj, std::string_view member, Args& args);
Variant GetProperty(const ObjectRef& obj, std::string_view member, Args& args);
Variant GetProperty(const ObjectRef& obj, std::string_view member);
void PutProperty(const ObjectRef& obj, std::string_view member, Variant value);

// Argument access for member implementations.
// The argument at `index`; error 449 when it was left out and 450 when there are too few.
Variant& RequiredArg(Args& args, std::size_t index);
// The argument at `index`, or nullptr when it was left out.
Variant* OptionalArg(Args& args, std::size_t index);
// Error 450 when more than `count` arguments were passed.
void CheckArgCount(const Args& args, std::size_t count);

// The members of a class, by folded name. A read member serves both a method call and a
// property get, as late binding allows; a put needs a setter. A member with a setter is a
// property, and so is a read member made with ReadProperty.
template <class T>
class MemberTable {
  public:
    using Getter = std::function<Variant(T&, Args&)>;
    using Setter = std::function<void(T&, Args&)>;
    struct Member {
        Member(Getter getter, Setter setter, bool isProperty = false)
            : get(std::move(getter)), put(std::move(setter)), property(isProperty || put) {}
        Getter get;
        Setter put;
        bool property;
    };

    MemberTable(std::initializer_list<std::pair<std::string_view, Member>> members) {
        for (const auto& [name, member] : members) {
            m_Members.emplace(FoldName(name), member);
            m_Names.emplace_back(name);
            if (member.property)
                m_Properties.push_back(
                    {std::string(name), member.get != nullptr, member.put != nullptr});
        }
    }

    // The member names in declaration order.
    const std::vector<std::string>& Names() const { return m_Names; }
    // The properties in declaration order.
    const std::vector<PropertyInfo>& Properties() const { return m_Properties; }

    Variant Dispatch(T& self, std::string_view name, Kind kind, Args& args) const;

  private:
    std::unordered_map<std::string, Member> m_Members;
    std::vector<std::string> m_Names;
    std::vector<PropertyInfo> m_Properties;
};

[[noreturn]] void RaiseMemberNotSupported();

// A member without arguments that calls fn and returns its result (or nothing).
template <class T, class Fn>
typename MemberTable<T>::Member NoArgs(Fn fn) {
    return {[fn](T& self, Args& args) -> Variant {
                CheckArgCount(args, 0);
                if constexpr (std::is_void_v<std::invoke_result_t<Fn, T&>>) {
                    std::invoke(fn, self);
                    return {};
                } else {
                    return Variant(std::invoke(fn, self));
                }
            },
            nullptr};
}

// A property read without arguments: a NoArgs member that is listed as a property.
template <class T, class Fn>
typename MemberTable<T>::Member ReadProperty(Fn fn) {
    typename MemberTable<T>::Member member = NoArgs<T>(std::move(fn));
    member.property = true;
    return member;
}

template <class T>
Variant MemberTable<T>::Dispatch(T& self, std::string_view name, Kind kind, Args& args) const {
    const auto it = m_Members.find(FoldName(name));
    if (it == m_Members.end()) RaiseMemberNotSupported();
    const Member& m = it->second;
    if (kind == Kind::PropertyPut) {
        if (!m.put) RaiseMemberNotSupported();
        m.put(self, args);
        return {};
    }
    if (!m.get) RaiseMemberNotSupported();
    return m.get(self, args);
}

}  // namespace automation
