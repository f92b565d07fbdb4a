/*
 * Runs the window contract against the Qt-based loop with a real QCoreApplication and real time.
 * It covers the order and thread of cross-thread posts, timers repeating and being replaced,
 * closing, orphaned handles, and Quit. The application is made once per suite because Qt allows
 * one at a time. Each fixture also owns a safety window whose 10 s timer bounds every RunUntil, so
 * a broken loop fails a test instead of hanging it.
 */
#include "platform/linux/QtEventLoop.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace orvex::platform {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;

struct Delivery {
    bool isTimer = false;
    std::uint32_t id = 0;
    std::thread::id thread;

    // Defaulted equality compares all three fields, so ElementsAre also checks the thread of
    // delivery.
    bool operator==(const Delivery&) const = default;
};

// Records what reaches the window and on which thread; runs the reaction a test gave for an id.
class RecordingSink final : public MessageSink {
public:
    void OnMessage(const Message& message) override {
        deliveries.push_back({false, message.id, std::this_thread::get_id()});
        messages.push_back(message);
        React(onMessage, message.id);
    }
    void OnTimer(TimerId id) override {
        deliveries.push_back({true, id, std::this_thread::get_id()});
        React(onTimer, id);
    }

    [[nodiscard]] int Count(bool isTimer, std::uint32_t id) const {
        return static_cast<int>(std::count_if(deliveries.begin(), deliveries.end(), [&](const Delivery& delivery) {
            return delivery.isTimer == isTimer && delivery.id == id;
        }));
    }

    std::vector<Delivery> deliveries;
    std::vector<Message> messages;
    std::map<std::uint32_t, std::function<void()>> onMessage;
    std::map<std::uint32_t, std::function<void()>> onTimer;

private:
    static void React(const std::map<std::uint32_t, std::function<void()>>& reactions, std::uint32_t id) {
        if (const auto reaction = reactions.find(id); reaction != reactions.end()) {
            reaction->second();
        }
    }
};

class QtEventLoopTest : public testing::Test {
protected:
    static void SetUpTestSuite() { application_ = new QCoreApplication(argc_, argv_); }
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }

    // Processes events until done holds; a safety timer ends a test that would otherwise hang.
    void RunUntil(const std::function<bool()>& done) {
        bool timedOut = false;
        safetySink.onTimer[1] = [&] { timedOut = true; };
        safetyWindow->SetTimer(1, milliseconds(10'000));
        loop.RunUntil([&] { return timedOut || done(); });
        // The kill comes before the check, so a failed assertion still leaves no safety timer to
        // fire during a later wait.
        safetyWindow->KillTimer(1);
        ASSERT_FALSE(timedOut);
    }

    QtEventLoop loop;
    RecordingSink sink;
    std::shared_ptr<WindowHandle> window = loop.CreateWindow(sink);
    RecordingSink safetySink;
    std::shared_ptr<WindowHandle> safetyWindow = loop.CreateWindow(safetySink);
    const std::thread::id uiThread = std::this_thread::get_id();

private:
    // argc and argv are static because QCoreApplication keeps referring to them for its whole
    // life.
    static inline int argc_ = 1;
    static inline char programName_[] = "platform_qt_tests";
    static inline char* argv_[] = {programName_, nullptr};
    static inline QCoreApplication* application_ = nullptr;
};

TEST_F(QtEventLoopTest, PostsOfOtherThreadsArriveInOrderOnTheUiThread) {
    constexpr int kPosts = 200;
    std::thread monitor([this] {
        for (int index = 0; index < kPosts; ++index) {
            // Each post carries its index in lParam, so the order of arrival can be checked.
            window->PostMessage(1537, 0x86, index);
        }
    });
    RunUntil([&] { return sink.messages.size() == kPosts; });
    monitor.join();

    for (int index = 0; index < kPosts; ++index) {
        EXPECT_EQ(sink.messages[static_cast<std::size_t>(index)].lParam, index);
        EXPECT_EQ(sink.deliveries[static_cast<std::size_t>(index)].thread, uiThread);
    }
}

TEST_F(QtEventLoopTest, TimersRepeatUntilKilledAndSettingOneAgainReplacesItsInterval) {
    sink.onTimer[52] = [&] { window->KillTimer(52); };
    window->SetTimer(52, milliseconds(1));
    window->SetTimer(515, milliseconds(60'000));
    // Setting 515 again replaces its 60 s interval with 2 ms.
    window->SetTimer(515, milliseconds(2));  // a 60 s timer would outlast the safety timer
    window->SetTimer(514, milliseconds(1));
    sink.onTimer[514] = [&] { window->KillTimer(514); };

    // Waiting for four firings of 515 gives the 1 ms timers time to fire. Each kills itself, so
    // each must count exactly once.
    RunUntil([&] { return sink.Count(true, 515) == 2; });
    RunUntil([&] { return sink.Count(true, 515) == 4; });

    EXPECT_EQ(sink.Count(true, 52), 1);
    EXPECT_EQ(sink.Count(true, 514), 1);
}

TEST_F(QtEventLoopTest, ClosingDropsQueuedAndLaterPostsEvenFromInsideAHandler) {
    // Closing inside 1037's handler must drop 1128, already queued, and the 515 timer. Messages 7
    // and 8 to the safety window mark when the posts before them have been handled.
    sink.onMessage[1037] = [&] { window->Close(); };
    window->PostMessage(1037);
    window->PostMessage(1128);
    window->SetTimer(515, milliseconds(1));
    safetyWindow->PostMessage(7);
    RunUntil([&] { return !safetySink.messages.empty(); });
    window->PostMessage(1129);
    safetyWindow->PostMessage(8);
    RunUntil([&] { return safetySink.messages.size() == 2; });

    EXPECT_THAT(sink.deliveries, ElementsAre(Delivery{false, 1037, uiThread}));
}

TEST_F(QtEventLoopTest, AHandleOutlivingItsLoopDropsPosts) {
    RecordingSink orphanSink;  // outlives the loop, so anything still delivered to it shows
    std::shared_ptr<WindowHandle> orphan;
    {
        QtEventLoop shortLoop;
        orphan = shortLoop.CreateWindow(orphanSink);
        orphan->PostMessage(1537);
        orphan->SetTimer(515, milliseconds(1));
    }
    orphan->PostMessage(1538);
    orphan->SetTimer(512, milliseconds(1));
    safetySink.onTimer[2] = [&] { safetyWindow->KillTimer(2); };
    safetyWindow->SetTimer(2, milliseconds(20));  // falls due after the orphan's timers would have
    RunUntil([&] { return safetySink.Count(true, 2) == 1; });

    EXPECT_THAT(orphanSink.deliveries, testing::IsEmpty());
}

TEST_F(QtEventLoopTest, QuitBeforeRunEndsItAtOnceWithTheCode) {
    loop.Quit(1);
    EXPECT_EQ(loop.Run(), 1);
}

TEST_F(QtEventLoopTest, QuitInsideANestedLoopEndsItAndRun) {
    bool nestedReturned = false;
    sink.onMessage[1037] = [&] {
        loop.RunUntil([] { return false; });
        nestedReturned = true;
    };
    std::thread other;
    // 1128 is delivered inside the nested RunUntil started by 1037's handler. Its Quit comes from
    // another thread and must end both loops with 5. The thread is joined only after Run returns.
    sink.onMessage[1128] = [&] { other = std::thread([this] { loop.Quit(5); }); };
    window->PostMessage(1037);
    window->PostMessage(1128);

    EXPECT_EQ(loop.Run(), 5);
    other.join();
    EXPECT_TRUE(nestedReturned);
}

}  // namespace
}  // namespace orvex::platform
