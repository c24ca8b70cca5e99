/*
 * Checks host::ContextServer through late-bound GetContext calls. A server built from a context
 * source and a ContextAnswer hands out the source's object under the online or the offline name,
 * as the answer picks (or under neither for None). It compares names without regard to case and
 * gives nullptr for any other name or when the source gives nothing. The tests also check that
 * GetContext takes exactly one argument, that RegisterHostClasses makes the server creatable by
 * its ProgID with the chosen answer, and that ParseContextAnswer accepts only three lowercase
 * words.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ErrorOf.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "host/ContextServer.h"
#include "host/HostSession.h"
#include "ui/ContextServerNames.h"

using host::ContextAnswer;

namespace {

class SessionContext : public automation::Dispatch {
  public:
    // Every member raises, so the tests can only compare this object's identity, never call it.
    automation::Variant invoke(std::string_view, automation::Kind, automation::Args&) override {
        automation::RaiseMemberNotSupported();
    }
};

// What GetContext gives through late binding, as the agent asks for it.
automation::ObjectRef Ask(const automation::ObjectRef& server, const std::string& name) {
    // The name goes as the single argument, and CObj turns the result into an ObjectRef that is
    // compared with the context or with nullptr.
    automation::Args args{automation::Variant(name)};
    return automation::CObj(automation::CallMethod(server, "GetContext", args));
}

}  // namespace

TEST(ContextServer, GivesTheContextUnderTheNameThatTheAnswerSays) {
    const auto context = std::make_shared<SessionContext>();
    const struct {
        ContextAnswer answer;
        bool online;
        bool offline;
    } rows[] = {
        {ContextAnswer::Online, true, false},
        {ContextAnswer::Offline, false, true},
        {ContextAnswer::None, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.answer));
        // The factory returns the same context on each call, and row.answer decides which name, if
        // any, answers with it.
        const automation::ObjectRef server = std::make_shared<host::ContextServer>(
            [context] { return automation::ObjectRef(context); }, row.answer);
        EXPECT_EQ(Ask(server, "Pelmara\\Online") == context, row.online);
        EXPECT_EQ(Ask(server, "Pelmara\\Offline") == context, row.offline);
        // Names compare without regard to case; any other name gives nothing.
        EXPECT_EQ(Ask(server, "PELMARA\\ONLINE") == context, row.online);
        EXPECT_EQ(Ask(server, "pelmara\\offline") == context, row.offline);
        EXPECT_EQ(Ask(server, "Pelmara\\Settings"), nullptr);
        EXPECT_EQ(Ask(server, ""), nullptr);
    }
}

TEST(ContextServer, WithoutARunningSessionGivesNothing) {
    for (const ContextAnswer answer :
         {ContextAnswer::Online, ContextAnswer::Offline, ContextAnswer::None}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // A factory that returns an empty ObjectRef gives nothing under either name, whatever the
        // answer.
        const automation::ObjectRef server =
            std::make_shared<host::ContextServer>([] { return automation::ObjectRef(); }, answer);
        EXPECT_EQ(Ask(server, "Pelmara\\Online"), nullptr);
        EXPECT_EQ(Ask(server, "Pelmara\\Offline"), nullptr);
    }
}

TEST(ContextServer, GetContextTakesOneArgument) {
    // A null factory is enough here, because only the argument count is exercised.
    const automation::ObjectRef server = std::make_shared<host::ContextServer>(nullptr);
    automation::Args none;
    EXPECT_EQ(testing_support::ErrorOf([&] { automation::CallMethod(server, "GetContext", none); }),
              automation::err::WrongArgumentCount);
    automation::Args two{automation::Variant("Pelmara\\Online"), automation::Variant("x")};
    EXPECT_EQ(testing_support::ErrorOf([&] { automation::CallMethod(server, "GetContext", two); }),
              automation::err::WrongArgumentCount);
}

TEST(ContextServer, TheRegisteredServerAnswersAsTheSessionChose) {
    const auto context = std::make_shared<SessionContext>();
    for (const ContextAnswer answer :
         {ContextAnswer::Online, ContextAnswer::Offline, ContextAnswer::None}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // A weak_ptr is passed, so the registration does not keep context alive; the shared_ptr
        // above does for the whole test.
        host::RegisterHostClasses(std::weak_ptr<automation::Dispatch>(context), answer);
        const automation::ObjectRef server = automation::CreateObject(ui::kContextServerProgID);
        EXPECT_EQ(Ask(server, "Pelmara\\Online") == context, answer == ContextAnswer::Online);
        EXPECT_EQ(Ask(server, "Pelmara\\Offline") == context, answer == ContextAnswer::Offline);
    }
    // Registered without an answer, as the agent's tests do: the online context.
    host::RegisterHostClasses(std::weak_ptr<automation::Dispatch>(context));
    EXPECT_EQ(Ask(automation::CreateObject(ui::kContextServerProgID), "Pelmara\\Online"), context);
    // Unregistering keeps later tests from finding this registration.
    automation::ClassRegistry::Instance().Unregister(ui::kContextServerProgID);
}

TEST(ContextServer, ReadsTheAnswerOfTheCommandLine) {
    EXPECT_EQ(host::ParseContextAnswer("online"), ContextAnswer::Online);
    EXPECT_EQ(host::ParseContextAnswer("offline"), ContextAnswer::Offline);
    EXPECT_EQ(host::ParseContextAnswer("none"), ContextAnswer::None);
    // Only the exact lowercase words are accepted: empty text, other case, prefixes and trailing
    // spaces all give nullopt.
    for (const char* bad : {"", "Online", "NONE", "on", "offline ", "sideways"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(host::ParseContextAnswer(bad), std::nullopt);
    }
}
