/*
 * Checks the platform event loop. Work posted with PostToLoop runs only when the loop is pumped by
 * DoEvents or WaitForEvents, and it runs in posting order. WaitForEvents with a deadline returns
 * with nothing else pending, delayed work runs later, and tick-count differences stay right across
 * the 32-bit wrap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LoopUntil.h"
#include "platform/system/Events.h"
#include "platform/system/EventsForTesting.h"

TEST(Events, PostedWorkRunsFromTheLoopInOrderAfterTheCallerReturns) {
    std::vector<int> order;
    platform::PostToLoop([&] { order.push_back(1); });
    platform::PostToLoop([&] { order.push_back(2); });
    // Posting must not run the work at once; it waits until the loop is pumped.
    EXPECT_TRUE(order.empty());
    platform::DoEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Events, WaitReturnsOnceAnEventHasBeenProcessed) {
    bool ran = false;
    platform::PostToLoop([&] { ran = true; });
    platform::WaitForEvents();
    EXPECT_TRUE(ran);
}

TEST(Events, WaitWithADeadlineReturnsWithoutAnyOtherEvent) {
    // Nothing else is pending: only the deadline can end this wait.
    platform::DoEvents();
    platform::WaitForEvents(20);
    SUCCEED();
}

TEST(Events, DelayedWorkRunsLater) {
    bool ran = false;
    platform::PostToLoopAfter(10, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(testing_support::LoopUntil([&] { return ran; }));
}

TEST(Events, TickCountDifferencesSurviveTheWrapAround) {
    uint32_t now = 0xFFFFFFF0u;
    platform::SetTickCountSource([&] { return now; });
    const uint32_t start = platform::GetTickCount();
    now += 0x20;  // wraps to 0x10
    // Unsigned subtraction wraps the same way: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32, so elapsed
    // time stays right across the wrap.
    EXPECT_EQ(platform::GetTickCount() - start, 0x20u);
    // Passing nullptr puts the real clock back for later tests; two real reads in a row must then
    // differ by under 1000.
    platform::SetTickCountSource(nullptr);
    const uint32_t a = platform::GetTickCount();
    EXPECT_LT(platform::GetTickCount() - a, 1000u);
}
