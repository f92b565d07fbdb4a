#include "platform/TerminationWatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/fake/ManualEventLoop.h"

namespace orvex::platform {
namespace {

constexpr MessageId kEndRequest = 1545;

// The window the requests reach: keeps the signal of each.
class Receiver final : public MessageSink {
public:
    void OnMessage(const Message& message) override {
        if (message.id == kEndRequest) {
            signals.push_back(static_cast<int>(message.wParam));
        }
    }
    void OnTimer(TimerId /*id*/) override {}

    std::vector<int> signals;
};

void (*HandlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// The signals that would end the process reach the window on the loop's thread instead, in the
// order they came; once the watch is gone they are handled as before it.
TEST(TerminationWatchTest, TurnsTheSystemsRequestsToEndIntoMessages) {
    fake::ManualEventLoop loop;
    Receiver receiver;
    const std::shared_ptr<WindowHandle> window = loop.CreateWindow(receiver);
    ASSERT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    {
        const TerminationWatch watch(window, kEndRequest);
        ASSERT_TRUE(watch.IsWatching());
        ASSERT_EQ(std::raise(SIGTERM), 0);
        loop.RunUntil([&] { return !receiver.signals.empty(); });
        ASSERT_EQ(std::raise(SIGINT), 0);
        loop.RunUntil([&] { return receiver.signals.size() == 2; });
    }
    EXPECT_EQ(receiver.signals, (std::vector<int>{SIGTERM, SIGINT}));
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
    window->Close();
}

}  // namespace
}  // namespace orvex::platform
