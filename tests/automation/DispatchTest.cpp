/*
 * Tests a Dispatch subclass whose members come from a static MemberTable, the CallMethod,
 * GetProperty and PutProperty helpers, and the error numbers they raise. It also checks that
 * member names and ProgIDs fold only ASCII letters even under a Turkish C library locale, and that
 * ClassRegistry creates a new object per ProgID lookup.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CLocaleScope.h"
#include "ErrorOf.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"

using namespace automation;
using testing_support::ErrorOf;

namespace {

// A small class with a method, a read-only property, a read-write property and a
// by-reference argument.
class Counter : public Dispatch {
  public:
    int32_t value = 0;
    Variant invoke(std::string_view member, Kind kind, Args& args) override {
        // Each entry maps a name to a read function and a write function. A nullptr writer makes
        // the member read-only, so PutProperty on Name fails. The table is static, so it is built
        // once and shared by every Counter.
        static const MemberTable<Counter> members = {
            {"Add",
             {[](Counter& c, Args& a) {
                  // More than two arguments raise 450. RequiredArg raises 449 for a Missing first
                  // argument, and CLng raises 13 for text like "x".
                  CheckArgCount(a, 2);
                  c.value += CLng(RequiredArg(a, 0));
                  // OptionalArg hands back a pointer into the caller's Args, so writing through it
                  // changes args[1] after the call.
                  if (Variant* out = OptionalArg(a, 1)) *out = c.value;  // by reference
                  return Variant(c.value);
              },
              nullptr}},
            {"Name", {[](Counter&, Args&) { return Variant("Counter"); }, nullptr}},
            {"Limit", {[](Counter&, Args&) { return Variant(int32_t{100}); }, nullptr}},
            {"Value",
             {[](Counter& c, Args&) { return Variant(c.value); },
              [](Counter& c, Args& a) { c.value = CLng(RequiredArg(a, 0)); }}},
        };
        return members.Dispatch(*this, member, kind, args);
    }
};

}  // namespace

TEST(Dispatch, MembersAreFoundByNameInAnyCase) {
    auto c = std::make_shared<Counter>();
    ObjectRef obj = c;
    Args args{int32_t{2}, Variant()};
    EXPECT_EQ(CLng(CallMethod(obj, "ADD", args)), 2);
    EXPECT_EQ(CLng(args[1]), 2) << "by-reference argument written back";
    // A read member serves a property get as well as a method call.
    EXPECT_EQ(CStr(GetProperty(obj, "name")), "Counter");
    Args none;
    EXPECT_EQ(CStr(CallMethod(obj, "Name", none)), "Counter");
    PutProperty(obj, "value", int32_t{40});
    EXPECT_EQ(c->value, 40);
}

TEST(Dispatch, CallErrorsCarryTheirAutomationNumbers) {
    ObjectRef obj = std::make_shared<Counter>();
    // 438 is used both for an unknown member and for putting a read-only one, and 91 for a call on
    // a null ObjectRef.
    EXPECT_EQ(ErrorOf([&] { GetProperty(obj, "Missing"); }), 438);
    EXPECT_EQ(ErrorOf([&] { PutProperty(obj, "Name", "x"); }), 438);
    EXPECT_EQ(ErrorOf([&] { GetProperty(ObjectRef(), "Name"); }), 91);
    EXPECT_EQ(ErrorOf([&] {
                  Args a{Variant::Missing(), Variant()};
                  CallMethod(obj, "Add", a);
              }),
              449);
    EXPECT_EQ(ErrorOf([&] {
                  Args a{1, 2, 3};
                  CallMethod(obj, "Add", a);
              }),
              450);
    EXPECT_EQ(ErrorOf([&] {
                  Args a{"x"};
                  CallMethod(obj, "Add", a);
              }),
              13);
}

// Qt sets the C library's locale from the environment. Under Turkish rules "i" and "I" are no
// pair, but names fold their ASCII letters only, so they still are.
TEST(Dispatch, NamesFoldAsciiLettersWhateverTheCLibrarysLocale) {
    testing_support::CLocaleScope locale;
    ASSERT_TRUE(locale.Set({"tr_TR.UTF-8", "Turkish_Turkey.1254"}));
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"MEASUREPOINT", "MeasurePoint", true},
        {"i", "I", true},
        {"Initialize", "INITIALIZE", true},
        {"\xC4\xB1", "I", false},  // dotless i is no ASCII letter
        {"\xC4\xB0", "i", false},  // nor is the capital I with a dot
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // FoldName must agree with NamesEqual, so code that keys by folded names matches the same
        // pairs.
        EXPECT_EQ(FoldName(c.a) == FoldName(c.b), c.equal) << c.a << " / " << c.b;
    }
    ObjectRef obj = std::make_shared<Counter>();
    EXPECT_EQ(CLng(GetProperty(obj, "LIMIT")), 100);
    EXPECT_EQ(CLng(GetProperty(obj, "limit")), 100);
    auto& registry = ClassRegistry::Instance();
    // Register, CreateObject and Unregister each match the ProgID in any ASCII case.
    registry.Register("Test.Initial", [] { return std::make_shared<Counter>(); });
    EXPECT_NE(CreateObject("TEST.INITIAL"), nullptr);
    registry.Unregister("test.initial");
    EXPECT_FALSE(registry.IsRegistered("Test.Initial"));
}

TEST(ClassRegistry, CreatesObjectsByProgIDAndRejectsUnknownOnes) {
    auto& registry = ClassRegistry::Instance();
    registry.Register("Test.Counter", [] { return std::make_shared<Counter>(); });
    EXPECT_NE(CreateObject("test.COUNTER"), nullptr);
    // The factory runs on every CreateObject, so two calls give two distinct objects.
    EXPECT_NE(CreateObject("Test.Counter"), CreateObject("Test.Counter"))
        << "a new object each time";
    const AutomationError e = testing_support::RaisedError([] { CreateObject("No.Such.Class"); });
    EXPECT_EQ(e.Number(), 429);
    EXPECT_EQ(e.Description(), "ActiveX component can't create object");
    registry.Unregister("Test.Counter");
    EXPECT_FALSE(registry.IsRegistered("Test.Counter"));
}
