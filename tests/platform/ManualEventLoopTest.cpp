/*
 * Pins down the fake event loop that drives window code in virtual time. It covers the order of
 * posts and timers, timer repetition and resetting, closing, orphaned handles, thread rules,
 * nested RunUntil, Quit, and stall detection. RecordingSink logs each delivery with the virtual
 * milliseconds since it was made, so expectations read as a timeline. Reactions stored by id let a
 * handler post, kill a timer, nest a loop or quit, which is how re-entrancy is probed.
 */
#include "platform/fake/ManualEventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace orvex::platform::fake {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;
using testing::IsEmpty;

// Writes down what reaches the window as "<virtual ms> message <id>" or "<virtual ms> timer <id>",
// and runs the reaction a test gave for a message or timer id.
class RecordingSink final : public MessageSink {
public:
    // Times are counted from start_, taken when the sink is built; in these tests that is the
    // loop's virtual start.
    explicit RecordingSink(ManualEventLoop& loop) : loop_(loop), start_(loop.GetClock().Now()) {}

    void OnMessage(const Message& message) override {
        Record("message " + std::to_string(message.id));
        React(onMessage, message.id);
    }
    void OnTimer(TimerId id) override {
        Record("timer " + std::to_string(id));
        React(onTimer, id);
    }

    std::vector<std::string> log;
    std::map<std::uint32_t, std::function<void()>> onMessage;
    std::map<std::uint32_t, std::function<void()>> onTimer;

private:
    void Record(const std::string& event) {
        log.push_back(std::to_string((loop_.GetClock().Now() - start_).count()) + " " + event);
    }
    static void React(const std::map<std::uint32_t, std::function<void()>>& reactions, std::uint32_t id) {
        if (const auto reaction = reactions.find(id); reaction != reactions.end()) {
            reaction->second();
        }
    }

    ManualEventLoop& loop_;
    Clock::TimePoint start_;
};

class ManualEventLoopTest : public testing::Test {
protected:
    ManualEventLoop loop;
    RecordingSink sink{loop};
    // Members are built in declaration order, so the sink exists before the window that delivers
    // to it.
    std::shared_ptr<WindowHandle> window = loop.CreateWindow(sink);
};

TEST_F(ManualEventLoopTest, RunPendingDeliversPostsInOrderWithWhatHandlersPostWithoutMovingTime) {
    // A post made inside a handler goes behind those already queued, and the same RunPending call
    // still delivers it.
    sink.onMessage[1541] = [&] { window->PostMessage(1128); };
    window->PostMessage(1541, 7, -1);
    window->PostMessage(1129);

    loop.RunPending();

    EXPECT_THAT(sink.log, ElementsAre("0 message 1541", "0 message 1129", "0 message 1128"));
}

TEST_F(ManualEventLoopTest, AdvanceFiresTimersInTimeOrderWithTheirRepetitionAndMessagesBetween) {
    // Traced over 100 ms, 515 fires at 30, 60 and 90. 52 fires only at 60, where it kills itself
    // and posts 1037, and 1037 is delivered before 515's turn at that same instant.
    window->SetTimer(515, milliseconds(30));
    window->SetTimer(52, milliseconds(60));
    sink.onTimer[52] = [&] {
        window->KillTimer(52);
        window->PostMessage(1037);
    };

    loop.AdvanceBy(milliseconds(100));

    // At 60 ms both fall due: 515 was armed again at 30 ms, after 52, so 52 goes first.
    EXPECT_THAT(sink.log, ElementsAre("30 timer 515", "60 timer 52", "60 message 1037", "60 timer 515",
                                      "90 timer 515"));
    // AdvanceBy leaves the clock at the full 100 ms even though the last event was at 90.
    EXPECT_EQ(loop.GetClock().Now() - Clock::TimePoint{}, milliseconds(100));
}

TEST_F(ManualEventLoopTest, QueuedMessagesGoBeforeADueTimer) {
    sink.onTimer[513] = [&] { window->KillTimer(513); };
    window->SetTimer(513, milliseconds(200));
    // Moving only the virtual clock makes the timer due without delivering it.
    loop.GetVirtualClock().AdvanceBy(milliseconds(200));
    window->PostMessage(1541);

    loop.RunPending();

    EXPECT_THAT(sink.log, ElementsAre("200 message 1541", "200 timer 513"));
}

TEST_F(ManualEventLoopTest, SettingATimerAgainRestartsItsInterval) {
    window->SetTimer(512, milliseconds(6000));
    loop.AdvanceBy(milliseconds(4000));
    // Setting it again at 4000 ms restarts the count from then, so it fires at 10000, not 6000.
    window->SetTimer(512, milliseconds(6000));
    loop.AdvanceBy(milliseconds(6000));

    EXPECT_THAT(sink.log, ElementsAre("10000 timer 512"));
    EXPECT_EQ(loop.TimerInterval(*window, 512), milliseconds(6000));
}

TEST_F(ManualEventLoopTest, KillingAnUnknownTimerIsHarmlessAndAKilledTimerNeverFires) {
    window->KillTimer(99);
    window->SetTimer(516, milliseconds(2000));
    window->KillTimer(516);
    loop.AdvanceBy(milliseconds(5000));

    EXPECT_THAT(sink.log, IsEmpty());
    // TimerInterval gives nullopt for a timer that is not set.
    EXPECT_EQ(loop.TimerInterval(*window, 516), std::nullopt);
}

TEST_F(ManualEventLoopTest, ClosingAWindowDropsItsQueuedAndLaterPostsAndKillsItsTimers) {
    RecordingSink otherSink(loop);
    const auto otherWindow = loop.CreateWindow(otherSink);
    window->PostMessage(1037);
    window->SetTimer(52, milliseconds(10));
    otherWindow->PostMessage(1128);

    // After Close, this window's queued posts, later posts and timers are all dropped, while the
    // other window keeps its own.
    window->Close();
    window->PostMessage(1129);
    window->SetTimer(515, milliseconds(30));
    loop.AdvanceBy(milliseconds(100));

    EXPECT_THAT(sink.log, IsEmpty());
    EXPECT_THAT(otherSink.log, ElementsAre("0 message 1128"));
}

// Counts what reaches it; needs no loop, so it may outlive one.
class CountingSink final : public MessageSink {
public:
    void OnMessage(const Message&) override { ++deliveries; }
    void OnTimer(TimerId) override { ++deliveries; }
    int deliveries = 0;
};

TEST(ManualEventLoopLifetimeTest, AHandleOutlivingItsLoopDropsPosts) {
    CountingSink sink;
    std::shared_ptr<WindowHandle> window;
    {
        ManualEventLoop loop;
        window = loop.CreateWindow(sink);
        window->PostMessage(1128);
        window->SetTimer(515, milliseconds(30));
    }
    window->PostMessage(1537, 1, 2);
    window->SetTimer(512, milliseconds(6000));
    window->KillTimer(512);
    window->Close();

    EXPECT_EQ(sink.deliveries, 0) << "neither the loop's end nor a later post delivers anything";
}

TEST_F(ManualEventLoopTest, TimersCannotBeSetFromAnotherThread) {
    // Setting or killing a timer off the loop's thread must abort with a message naming the call.
    // The threadsafe style re-runs the test binary for each death test, as threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([this] { window->SetTimer(512, milliseconds(6000)); }).join(), "SetTimer");
    EXPECT_DEATH(std::thread([this] { window->KillTimer(512); }).join(), "KillTimer");
}

TEST_F(ManualEventLoopTest, RunUntilMovesTimeToEachNextTimer) {
    int fired = 0;
    sink.onTimer[512] = [&] { ++fired; };
    window->SetTimer(512, milliseconds(6000));

    // With nothing queued, RunUntil moves virtual time straight to the next timer, so three
    // firings take 18000 virtual ms.
    loop.RunUntil([&] { return fired == 3; });

    EXPECT_THAT(sink.log, ElementsAre("6000 timer 512", "12000 timer 512", "18000 timer 512"));
}

TEST(ManualEventLoopDeadlockTest, RunUntilWithNothingLeftToHappenReportsADeadlock) {
    ManualEventLoop::Limits shortWait;
    // This shortens the real time RunUntil waits for another thread's post before it throws
    // EventLoopStalled.
    shortWait.realWaitForPosts = milliseconds(20);
    ManualEventLoop loop(shortWait);
    RecordingSink sink(loop);
    const auto window = loop.CreateWindow(sink);
    window->PostMessage(1541);

    EXPECT_THROW(loop.RunUntil([] { return false; }), EventLoopStalled);
    EXPECT_THAT(sink.log, ElementsAre("0 message 1541"));
}

TEST(ManualEventLoopHorizonTest, RunUntilWithOnlyARepeatingTimerGivesUpAtTheVirtualHorizon) {
    ManualEventLoop::Limits shortHorizon;
    // With a one-minute horizon, the 30 ms timer fires 60000 / 30 = 2000 times before RunUntil
    // gives up.
    shortHorizon.virtualHorizon = std::chrono::minutes(1);
    ManualEventLoop loop(shortHorizon);
    RecordingSink sink(loop);
    const auto window = loop.CreateWindow(sink);
    window->SetTimer(515, milliseconds(30));

    EXPECT_THROW(loop.RunUntil([] { return false; }), EventLoopStalled);
    EXPECT_EQ(sink.log.size(), 60'000u / 30u);
}

TEST_F(ManualEventLoopTest, RunUntilWaitsForAnotherThreadsPost) {
    bool answered = false;
    sink.onMessage[1537] = [&] { answered = true; };

    // The post arrives from another thread while RunUntil waits in real time, so virtual time
    // stays at 0.
    std::thread monitor([this] { window->PostMessage(1537, 0x0050, 0); });
    loop.RunUntil([&] { return answered; });
    monitor.join();

    EXPECT_THAT(sink.log, ElementsAre("0 message 1537"));
}

TEST_F(ManualEventLoopTest, ANestedRunUntilDeliversWhileItsHandlerWaits) {
    bool dialogClosed = false;
    // The handler blocks in a nested RunUntil, which must still deliver the timer at 2000 ms. Only
    // after that does it post 2, whose handler ends Run with 0.
    sink.onMessage[1037] = [&] {
        window->SetTimer(52, milliseconds(2000));
        loop.RunUntil([&] { return dialogClosed; });
        window->PostMessage(2);
    };
    sink.onTimer[52] = [&] {
        window->KillTimer(52);
        dialogClosed = true;
    };
    sink.onMessage[2] = [&] { loop.Quit(0); };
    window->PostMessage(1037);

    EXPECT_EQ(loop.Run(), 0);
    EXPECT_THAT(sink.log, ElementsAre("0 message 1037", "2000 timer 52", "2000 message 2"));
}

TEST_F(ManualEventLoopTest, QuitEndsNestedLoopsAndRunWithItsCode) {
    // The timer is delivered inside the nested RunUntil, whose condition never holds. Its Quit
    // ends both that nested loop and the outer Run, with 3.
    sink.onMessage[1037] = [&] {
        loop.RunUntil([] { return false; });
        window->PostMessage(1128);  // delivered by nobody: Run has ended
    };
    sink.onTimer[52] = [&] { loop.Quit(3); };
    window->SetTimer(52, milliseconds(2000));
    window->PostMessage(1037);

    EXPECT_EQ(loop.Run(), 3);
    EXPECT_THAT(sink.log, ElementsAre("0 message 1037", "2000 timer 52"));
}

TEST_F(ManualEventLoopTest, QuitBeforeRunOrFromAnotherThreadEndsRun) {
    // A Quit before Run ends the next Run at once. The second Run returning 4, not 1, shows the
    // first Quit was used up.
    loop.Quit(1);
    EXPECT_EQ(loop.Run(), 1);

    std::thread other([&] { loop.Quit(4); });
    EXPECT_EQ(loop.Run(), 4);
    other.join();
}

}  // namespace
}  // namespace orvex::platform::fake
