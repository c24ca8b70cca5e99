// The console's events as termination signals (TerminationSignal_win.cpp): each event's signal
// number, the handler run from the loop's thread (never from the event's own), told of the first
// event and once more of a second one.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "LoopUntil.h"
#include "platform/system/Events.h"
#include "platform/system/TerminationSignal.h"
#include "platform/system/TerminationSignalForTesting_win.h"

namespace {
struct Told {
    int signalNumber;
    bool repeated;
    DWORD thread;
};
}  // namespace

TEST(TerminationSignalWin, EachConsoleEventStandsForTheSignalOfTheSameMeaning) {
    const struct {
        DWORD event;
        int signalNumber;
    } rows[] = {
        {CTRL_C_EVENT, 2},          // SIGINT: Ctrl+C
        {CTRL_BREAK_EVENT, 15},     // SIGTERM: a request to end, from the keyboard or a program
        {CTRL_CLOSE_EVENT, 1},      // SIGHUP: the console, the terminal, has gone
        {CTRL_LOGOFF_EVENT, 15},    // SIGTERM: the session ends
        {CTRL_SHUTDOWN_EVENT, 15},  // SIGTERM: the system ends
        {3, 0},                     // no event of the console's
    };
    for (const auto& row : rows) {
        EXPECT_EQ(platform::SignalOfConsoleEventForTesting(row.event), row.signalNumber)
            << "event " << row.event;
    }
}

// One test: what the process has received stays for its life.
TEST(TerminationSignalWin, CtrlCThenCtrlBreakReachTheHandlerInTheLoopTwiceAtMost) {
    std::vector<Told> told;
    platform::OnTerminationSignal([&told](int signalNumber, bool repeated) {
        told.push_back({signalNumber, repeated, GetCurrentThreadId()});
    });
    ASSERT_EQ(platform::TerminationSignalReceived(), 0);
    // An event that is none of the console's ending ones is left to the next handler.
    EXPECT_FALSE(platform::RaiseConsoleEventForTesting(0x7F));

    ASSERT_TRUE(platform::RaiseConsoleEventForTesting(CTRL_C_EVENT));
    // The handler has returned; the loop has not run yet.
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(platform::TerminationSignalReceived(), 2) << "Ctrl+C is SIGINT";
    ASSERT_TRUE(testing_support::LoopUntil([&] { return told.size() == 1; }));

    // Ctrl+Break (SIGTERM) second: the handler hears it as repeated, with the first number.
    ASSERT_TRUE(platform::RaiseConsoleEventForTesting(CTRL_BREAK_EVENT));
    ASSERT_TRUE(testing_support::LoopUntil([&] { return told.size() == 2; }));
    // A third changes nothing.
    ASSERT_TRUE(platform::RaiseConsoleEventForTesting(CTRL_C_EVENT));
    bool ran = false;
    platform::PostToLoop([&] { ran = true; });
    ASSERT_TRUE(testing_support::LoopUntil([&] { return ran; }));

    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].signalNumber, 2);
    EXPECT_FALSE(told[0].repeated);
    EXPECT_EQ(told[1].signalNumber, 2);
    EXPECT_TRUE(told[1].repeated);
    for (const Told& t : told) EXPECT_EQ(t.thread, GetCurrentThreadId()) << "from the loop";
    EXPECT_EQ(platform::TerminationSignalReceived(), 2);
    platform::OnTerminationSignal(nullptr);
}
