/*
 * Checks the fake clock. SleepFor moves the time at once and records each pause, while AdvanceBy
 * and AdvanceTo move it without recording and never backwards. Pauses taken on several threads all
 * add up.
 */
#include "platform/fake/VirtualClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvex::platform::fake {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;

TEST(VirtualClockTest, PausesMoveTheTimeAtOnceAndAreRecordedInOrder) {
    VirtualClock clock;
    const Clock::TimePoint start = clock.Now();
    clock.SleepFor(milliseconds(500));
    clock.SleepFor(milliseconds(200));
    // A zero pause moves nothing but is still recorded.
    clock.SleepFor(milliseconds(0));

    EXPECT_EQ(clock.Now() - start, milliseconds(700));
    EXPECT_THAT(clock.Pauses(), ElementsAre(milliseconds(500), milliseconds(200), milliseconds(0)));
    clock.ClearPauses();
    EXPECT_TRUE(clock.Pauses().empty());
}

TEST(VirtualClockTest, AdvancingIsNoPauseAndNeverGoesBack) {
    VirtualClock clock;
    const Clock::TimePoint start = clock.Now();
    clock.AdvanceBy(milliseconds(6000));
    // Both this step and the negative one below would move back from 6000 ms, so the time stays at
    // 6000 ms; 6010 ms lies ahead and is taken.
    clock.AdvanceTo(start + milliseconds(1000));
    clock.AdvanceBy(milliseconds(-50));
    EXPECT_EQ(clock.Now() - start, milliseconds(6000));
    clock.AdvanceTo(start + milliseconds(6010));
    EXPECT_EQ(clock.Now() - start, milliseconds(6010));
    EXPECT_TRUE(clock.Pauses().empty());
}

TEST(VirtualClockTest, PausesOfSeveralThreadsAllCount) {
    constexpr int kThreads = 4;
    constexpr int kPausesEach = 250;
    VirtualClock clock;
    const Clock::TimePoint start = clock.Now();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            for (int pause = 0; pause < kPausesEach; ++pause) {
                clock.SleepFor(milliseconds(2));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 4 threads times 250 pauses of 2 ms give 2000 ms and 1000 recorded pauses; a lost update
    // would show as less.
    EXPECT_EQ(clock.Now() - start, milliseconds(2 * kThreads * kPausesEach));
    EXPECT_EQ(clock.Pauses().size(), static_cast<std::size_t>(kThreads * kPausesEach));
}

}  // namespace
}  // namespace orvex::platform::fake
