// The agent object and its command protocol with the host.
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "HelpViewerStub.h"
#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "agent/AgentFixture.h"
#include "agent/HostNames.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "platform/system/Events.h"
#include "platform/system/EventsForTesting.h"
#include "util/HelpFile.h"
#include "util/HelpFileForTesting.h"
#include "window/FormMain.h"

using automation::Variant;
using Action = AgentFixture::Action;

using testing_support::ErrorOf;

namespace {

// A tick source that tests move by hand.
struct FakeClock {
    // Static so the capture-free tick source can read it and posted events can move it; the last
    // FakeClock made sets its start.
    static inline uint32_t now = 0;
    FakeClock(uint32_t start) {
        now = start;
        platform::SetTickCountSource([] { return now; });
    }
    ~FakeClock() { platform::SetTickCountSource(nullptr); }
};

// A failure marker that the loop receives after a bound. A wait that returns only once the
// marker has arrived was ended by that unrelated event, not by what the test did. The bound is
// far above the few posted events such a test needs: a guard against a hang, not a timing
// assertion.
class UnrelatedEventGuard {
  public:
    UnrelatedEventGuard() {
        // The timer holds its own share of the flag, so setting it is harmless after the guard is
        // gone.
        platform::PostToLoopAfter(kLimitMs, [fired = m_Fired] { *fired = true; });
    }
    bool Fired() const { return *m_Fired; }

  private:
    static constexpr int kLimitMs = 5000;
    // Shared with the timer, which may outlive the test.
    std::shared_ptr<bool> m_Fired = std::make_shared<bool>(false);
};

}  // namespace

class ProtocolTest : public AgentFixture {
  protected:
    // Initializes the agent without letting its posted click start the recording loop.
    void InitializeIdle(const std::string& command = "RECORD") {
        ASSERT_TRUE(InitializeAgent(command));
        // Ending every open form leaves the agent without its window before the loop can run the
        // click it posted.
        for (auto& form : window::FormMain::OpenForms()) form->Terminate();
    }
};

// Any "seek" in the word, in any case, gives seek mode; near misses such as "SEE K" or "SEK", and
// the empty word, give move mode.
TEST_F(ProtocolTest, CommandWordSelectsSeekModeWhenItHoldsSeekInAnyCase) {
    const struct {
        const char* word;
        bool move;
    } cases[] = {
        {"SEEK", false}, {"seek", false},  {"RecordSeekMove", false}, {"xsEeKy", false},
        {"", true},      {"RECORD", true}, {"SEE K", true},           {"SEK", true},
    };
    for (const auto& c : cases) {
        // Each case makes a fresh agent and ends it; there is no ResetRun, so earlier cases' posts
        // pile up unchecked.
        ASSERT_TRUE(InitializeAgent(c.word)) << c.word;
        EXPECT_EQ(agentObject->IsMoveMode(), c.move) << "command word '" << c.word << "'";
        agentObject->Terminate();
    }
}

TEST_F(ProtocolTest, NameAndMembersAreReachedByNameInAnyCase) {
    InitializeIdle();
    // Member names match in any case: "NAME" and a put of "cancel" reach Name and Cancel, and an
    // unknown name raises error 438.
    automation::Args none;
    EXPECT_EQ(automation::CStr(agentObject->invoke("NAME", automation::Kind::PropertyGet, none)),
              "Jantrel");
    automation::PutProperty(agentObject, "cancel", true);
    EXPECT_TRUE(automation::CBool(automation::GetProperty(agentObject, "Cancel")));
    EXPECT_EQ(automation::GetProperty(agentObject, "Context").AsObject(), context);
    EXPECT_EQ(ErrorOf([&] { automation::GetProperty(agentObject, "NoSuchMember"); }), 438);
}

TEST_F(ProtocolTest, CompletionFromTheLoopEndsTheWaitWithTrue) {
    InitializeIdle();
    // The default Complete action applies; as the test's first post, the command gets id 1 from
    // the fixture.
    EXPECT_TRUE(agentObject->InternalSendCommand(Variant("IM")));
    EXPECT_FALSE(agentObject->IsBusy());
    EXPECT_EQ(agentObject->CommandID(), 1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], "IM");
}

TEST_F(ProtocolTest, CompletionDuringCommandPostReturnsTrueWithoutProcessingEvents) {
    InitializeIdle();
    bool eventRan = false;
    // Queued before the send: CompleteDuringPost returns true without the loop running, so this
    // event is still pending until DoEvents.
    platform::PostToLoop([&] { eventRan = true; });
    actions = {Action::CompleteDuringPost};
    EXPECT_TRUE(agentObject->InternalSendCommand(Variant("IM")));
    EXPECT_FALSE(eventRan);
    platform::DoEvents();
    EXPECT_TRUE(eventRan);
}

TEST_F(ProtocolTest, CompletionWithAnyIdentifierEndsTheWait) {
    InitializeIdle();
    actions = {Action::Never};
    // The posted id is 1; a completion for 999 still ends the wait.
    platform::PostToLoop([this] { agentObject->CommandComplete(999); });
    EXPECT_TRUE(agentObject->InternalSendCommand(Variant("QP")));
}

TEST_F(ProtocolTest, CancelDuringTheWaitAbortsThePostedCommandAndLeavesItBusy) {
    InitializeIdle();
    // IM completes as id 1; QP gets id 2 and is cancelled from the loop, so the agent aborts id 2
    // and keeps it outstanding.
    actions = {Action::Complete, Action::HostCancel};
    ASSERT_TRUE(agentObject->InternalSendCommand(Variant("IM")));
    EXPECT_FALSE(agentObject->InternalSendCommand(Variant("QP")));
    ASSERT_EQ(aborts.size(), 1u);
    EXPECT_EQ(aborts[0], 2);
    EXPECT_EQ(aborts[0], agentObject->CommandID());
    EXPECT_TRUE(agentObject->IsBusy());
    EXPECT_TRUE(agentObject->Cancel());
}

// The host may call back while CommandPost is still running; no event follows, so the wait
// must look at the flags before it blocks.
TEST_F(ProtocolTest, CancelOrTerminateDuringCommandPostEndsTheWaitAtOnce) {
    const struct {
        const char* name;
        Action action;
        bool aborted;
        bool terminating;
    } cases[] = {
        {"Cancel", Action::HostCancelDuringPost, true, false},
        {"Terminate", Action::TerminateDuringPost, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's agent and clears what reached the host, so each case's vectors
        // hold only its own.
        ResetRun();
        InitializeIdle();
        platform::DoEvents();  // nothing of the set-up may wake the wait
        actions = {c.action};
        // Made after the set-up's events have drained, so only its timer can wake a wait that
        // missed the flags.
        const UnrelatedEventGuard guard;
        EXPECT_FALSE(agentObject->InternalSendCommand(Variant("QP")));
        EXPECT_FALSE(guard.Fired()) << "the wait ended only when an unrelated event arrived";
        EXPECT_EQ(posts, std::vector<std::string>{"QP"});
        // Only a cancel aborts, and it aborts the command just posted; Terminate aborts nothing.
        EXPECT_EQ(aborts, c.aborted ? std::vector<int32_t>{agentObject->CommandID()}
                                    : std::vector<int32_t>{});
        EXPECT_EQ(agentObject->IsTerminating(), c.terminating);
        EXPECT_EQ(agentObject->IsBusy(), c.aborted) << "an abort leaves the command outstanding";
    }
}

TEST_F(ProtocolTest, OperatorsCancelDuringTheWaitForAFreeSlotAbortsTheNextCommandAtOnce) {
    // A finished run leaves the window open with a live Cancel button.
    answers = {"R"};
    // "R" answers the first prompt and ends the recording, so RunToCompletion returns with the
    // window still open.
    ASSERT_TRUE(InitializeAgent());
    RunToCompletion();
    const auto window = agentObject->Window();
    ASSERT_NE(window, nullptr);
    actions = {Action::OperatorCancel};
    // The Cancel click runs from the loop during the wait, so the send returns false and QP stays
    // outstanding.
    ASSERT_FALSE(agentObject->InternalSendCommand(Variant("QP")));
    const int32_t outstanding = agentObject->CommandID();
    ASSERT_TRUE(agentObject->IsBusy());

    // While the next call waits for the slot, the operator presses Cancel, then the host
    // reports the aborted command complete. The new command is posted and aborted at once.
    actions = {Action::Never};
    // Order matters: the click sets Cancel first, then the completion frees the slot, so IM is
    // posted and aborted with no further event.
    platform::PostToLoop([window] { window->cmdCancel_Click(); });
    platform::PostToLoop([this, outstanding] { agentObject->CommandComplete(outstanding); });
    const UnrelatedEventGuard guard;
    EXPECT_FALSE(agentObject->InternalSendCommand(Variant("IM")));
    EXPECT_FALSE(guard.Fired()) << "the wait ended only when an unrelated event arrived";
    EXPECT_EQ(posts.back(), "IM");
    ASSERT_EQ(aborts.size(), 2u);
    EXPECT_EQ(aborts[0], outstanding);
    EXPECT_EQ(aborts[1], agentObject->CommandID());
    EXPECT_NE(aborts[1], outstanding);
    EXPECT_TRUE(agentObject->Cancel());
}

TEST_F(ProtocolTest, NextCommandWaitsForTheAbortedOneAtMostTheLimit) {
    InitializeIdle();
    // Ticks read 1000 from here until the posted steps move them, by 1000 ms each, up to 7000.
    FakeClock clock(1000);
    actions = {Action::HostCancel};
    ASSERT_FALSE(agentObject->InternalSendCommand(Variant("QP")));
    const std::size_t postsBefore = posts.size();

    // The clock passes the limit while the agent waits; each step is an event that wakes it.
    for (uint32_t step = 1; step <= 6; ++step) {
        platform::PostToLoop([step] { FakeClock::now = 1000 + step * 1000; });
    }
    // QP is still outstanding, so this send waits for the slot; as the steps pass the limit it
    // gives up without posting.
    EXPECT_FALSE(agentObject->InternalSendCommand(Variant("G$ @DPR@,@x@")));
    EXPECT_TRUE(agentObject->Cancel());
    EXPECT_EQ(posts.size(), postsBefore) << "nothing may be posted after the limit";
    // The fake time elapsed since the start at 1000, as it stands when this check runs, must
    // exceed the limit.
    EXPECT_GT(FakeClock::now - 1000, agent::RecordMove::kBusyWaitLimitMs);
}

TEST_F(ProtocolTest, BusyLimitIsMeasuredAcrossTheTickCountWrapAround) {
    InitializeIdle();
    FakeClock clock(0xFFFFF000u);  // 4096 ms before the wrap
    actions = {Action::HostCancel};
    ASSERT_FALSE(agentObject->InternalSendCommand(Variant("QP")));
    // 3000 ms later, across the wrap: still inside the limit, so the host's late completion
    // of the aborted command lets the next one through.
    platform::PostToLoop([] { FakeClock::now = 0xFFFFF000u + 3000; });
    // Id 1 is the aborted QP, this test's first post; completing it frees the slot for IM.
    platform::PostToLoop([this] { agentObject->CommandComplete(1); });
    EXPECT_TRUE(agentObject->InternalSendCommand(Variant("IM")));
    EXPECT_EQ(posts.back(), "IM");
}

TEST_F(ProtocolTest, TerminateDuringTheWaitEndsItWithFalseAndClearsBusy) {
    InitializeIdle();
    actions = {Action::Terminate};
    // Terminate runs from the loop during the wait: the send returns false, busy is cleared and
    // the agent lets go of its context and Zedra.
    EXPECT_FALSE(agentObject->InternalSendCommand(Variant("QP")));
    EXPECT_FALSE(agentObject->IsBusy());
    EXPECT_TRUE(agentObject->IsTerminating());
    EXPECT_EQ(agentObject->Context(), nullptr);
    EXPECT_EQ(agentObject->Zedra(), nullptr);
}

TEST_F(ProtocolTest, TerminateWhileWaitingForAnOutstandingCommandPostsNothing) {
    InitializeIdle();
    actions = {Action::Never};
    // Cancel during the Never wait leaves QP aborted and outstanding.
    platform::PostToLoop([this] { agentObject->SetCancel(true); });
    ASSERT_FALSE(agentObject->InternalSendCommand(Variant("QP")));
    const std::size_t postsBefore = posts.size();
    // The next send waits for QP's slot; Terminate from the loop ends that wait before IM is
    // posted.
    platform::PostToLoop([this] { agentObject->Terminate(); });
    EXPECT_FALSE(agentObject->InternalSendCommand(Variant("IM")));
    EXPECT_EQ(posts.size(), postsBefore);
}

TEST_F(ProtocolTest, AfterTerminateNothingReachesTheHost) {
    InitializeIdle();
    agentObject->Terminate();
    EXPECT_FALSE(agentObject->InternalSendCommand(Variant("IM")));
    // Neither a priority post nor MainThread may reach the host after Terminate.
    agentObject->InternalPostPriority(Variant("x"));
    agentObject->MainThread();
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(instructions.empty());
    EXPECT_FALSE(agentComplete.has_value());
    // Forwarding members ignore the missing window.
    agentObject->ShowSelf();
    agentObject->PostEnable();
    agentObject->PostDisable();
}

TEST_F(ProtocolTest, ErrorsOfCommandPostAndMachinePropertyReachTheCaller) {
    InitializeIdle();
    actions = {Action::Raise};
    const automation::AutomationError e =
        testing_support::RaisedError([&] { agentObject->InternalSendCommand(Variant("IM")); });
    EXPECT_EQ(e.Number(), 1001);
    EXPECT_EQ(e.Source(), "FakeHost");
    EXPECT_EQ(automation::CStr(agentObject->MachineProperty("Units")), "MM");

    auto fresh = agent::RecordMove::Create();  // no context object yet
    // Without a context object MachineProperty raises error 91.
    EXPECT_EQ(ErrorOf([&] { fresh->MachineProperty("Units"); }), 91);
}

TEST_F(ProtocolTest, InitializeWithoutTheMachineLanguageObjectPostsOneMonitorEvent) {
    // With this class gone, Initialize fails and posts a single monitor event of type 9, number
    // 429.
    automation::ClassRegistry::Instance().Unregister(agent::kZedraProgID);
    EXPECT_FALSE(InitializeAgent());
    ASSERT_EQ(monitorEvents.size(), 1u);
    EXPECT_EQ(monitorEvents[0],
              "9 429|RecordMove.Initialize (Jantrel)|ActiveX component can't create object");
    EXPECT_EQ(agentObject->Context(), nullptr);
    EXPECT_EQ(agentObject->Window(), nullptr);
    EXPECT_FALSE(agentObject->IsTerminating());
    // A failed Initialize is not terminating; only Terminate sets that.
    agentObject->Terminate();
    EXPECT_TRUE(agentObject->IsTerminating());
}

TEST_F(ProtocolTest, InitializeWithValuesTheMachineDidNotHandOutIsFalseWithoutEvent) {
    host::ContextSettings settings;
    settings.process = machine->ProcessValue();
    // A handle one above the machine's own, which the machine never handed out.
    settings.handle = machine->HandleValue() + 1;
    context = std::make_shared<host::ContextObject>(*this, settings);
    agentObject = agent::RecordMove::Create();
    // Fails quietly: no monitor event, the context and Zedra are held until Terminate and no
    // window is made.
    EXPECT_FALSE(agentObject->Initialize(context, "RECORD"));
    EXPECT_TRUE(monitorEvents.empty());
    EXPECT_NE(agentObject->Context(), nullptr) << "held until Terminate";
    EXPECT_NE(agentObject->Zedra(), nullptr);
    EXPECT_EQ(agentObject->Window(), nullptr);
}

TEST_F(ProtocolTest, InitializeMakesTheWindowWithTheModesTexts) {
    ASSERT_TRUE(InitializeAgent("SEEK"));
    auto window = agentObject->Window();
    ASSERT_NE(window, nullptr);
    // The window stays hidden until ShowSelf; in seek mode it is absolute and has help context
    // 30022.
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(window->IsAbsolute());
    EXPECT_EQ(window->HelpContext(), 30022);
    EXPECT_FALSE(window->Caption().empty());
    agentObject->ShowSelf();
    EXPECT_TRUE(window->Visible());
    agentObject->PostDisable();
    EXPECT_FALSE(window->Enabled());
    agentObject->PostEnable();
    EXPECT_TRUE(window->Enabled());
    EXPECT_FALSE(window->QueryUnload(window::UnloadMode::Code)) << "closing by code proceeds";
    agentObject->Terminate();
    // Terminate unloads the window.
    EXPECT_FALSE(window->Loaded());
}

TEST_F(ProtocolTest, TheHostsLanguageSelectsTheWindowTextsAndThePrompt) {
    struct Case {
        int32_t language;
        const char* command;
        const char* caption;
        const char* cancel;
        const char* help;
        const char* prompt;
    };
    const Case cases[] = {
        {1033, "RECORD", "Record Move", "Cancel", "Help",
         "G$ @DPR@,@Move to the next position and press Enter, or answer R to finish@"},
        {1031, "SEEK", "Antastbewegung aufzeichnen", "Abbrechen", "Hilfe",
         "G$ @DPR@,@Fahren Sie zur nächsten Position und drücken Sie die Eingabetaste, oder "
         "antworten Sie R, um zu beenden@"},
        {1036, "RECORD", "Enregistrer un déplacement", "Annuler", "Aide",
         "G$ @DPR@,@Amenez la machine à la position suivante et appuyez sur Entrée, ou "
         "répondez R pour terminer@"},
    };
    for (const auto& c : cases) {
        // Each language runs a full recording on a new agent with "R" as the only answer.
        ResetRun();
        language = c.language;
        answers = {"R"};
        ASSERT_TRUE(InitializeAgent(c.command)) << c.language;
        const auto forms = window::FormMain::OpenForms();
        ASSERT_EQ(forms.size(), 1u);
        EXPECT_EQ(forms[0]->Caption(), c.caption);
        EXPECT_EQ(forms[0]->CancelCaption(), c.cancel);
        EXPECT_EQ(forms[0]->HelpCaption(), c.help);
        RunToCompletion();
        ASSERT_GE(posts.size(), 2u) << c.language;
        // The second post is the first prompt, worded in the host's language.
        EXPECT_EQ(posts[1], c.prompt);
        agentObject->Terminate();
    }
}

TEST_F(ProtocolTest, HelpOpensTheHelpFileOfTheHostsLanguageAtTheModesTopic) {
    // The sandbox keeps this test's registry writes off the user's registry, and the viewer stub
    // records help calls.
    testing_support::RegistrySandbox registry;
    testing_support::TempFolder install;
    testing_support::HelpViewerStub viewer;
    // Cleared at both ends so a program help file chosen elsewhere does not decide which file
    // opens.
    modUtilities::SetProgramHelpFile("");
    ASSERT_TRUE(InitializeAgent("SEEK"));
    EXPECT_FALSE(agentObject->Window()->HelpAvailable()) << "no settings key";
    agentObject->Window()->cmdHelp_Click();  // does nothing
    agentObject->Terminate();

    // The settings key under the sandbox's HKEY_LOCAL_MACHINE names the temporary folder as the
    // install directory.
    registry.Write(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Pelmara\\Settings]\n"
        "\"InstallDirectory\"=\"" +
        install.Path() + "\"\n");
    // The file for language 1031 lies in Bin below the install directory, and the viewer gets it
    // with the mode's help context, 30022.
    const std::string file = install.File("Bin/DEUOV.chm");
    language = 1031;
    ASSERT_TRUE(InitializeAgent("SEEK"));
    ASSERT_TRUE(agentObject->Window()->HelpAvailable());
    agentObject->Window()->cmdHelp_Click();
    const auto calls = viewer.WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.begin()->second, (std::vector<std::string>{"context", file, "30022"}));
    agentObject->Terminate();
    modUtilities::SetProgramHelpFile("");
}
