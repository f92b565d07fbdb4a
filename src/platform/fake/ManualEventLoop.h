#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/EventLoop.h"
#include "platform/fake/VirtualClock.h"

namespace orvex::platform::fake {

struct ManualLoopState;

// The event loop of tests: nothing happens until the test drives it. Posted messages wait in
// one queue (any thread may post) and timers run on the loop's own VirtualClock, so a 6000 ms
// watchdog fires in no real time. Like a window system, it delivers every queued message before
// it fires a timer, and a repeating timer fires once per delivery, whatever time was skipped.
// Timers are set and killed on the thread that created the window (the loop's); from another
// thread the program aborts, since production cannot do that either. A loop that could only
// wait forever reports it by throwing EventLoopStalled instead of hanging.
class ManualEventLoop final : public EventLoop {
public:
    struct Limits {
        // How long, in real time, RunUntil waits for another thread (a worker, a driver monitor)
        // to post when nothing is queued and no timer is set, before it reports a deadlock.
        std::chrono::milliseconds realWaitForPosts{std::chrono::seconds(5)};
        // How far RunUntil may move the virtual time before it reports that done never came.
        Clock::Duration virtualHorizon{std::chrono::hours(1)};
    };

    ManualEventLoop();
    explicit ManualEventLoop(Limits limits);
    ~ManualEventLoop() override;
    ManualEventLoop(const ManualEventLoop&) = delete;
    ManualEventLoop& operator=(const ManualEventLoop&) = delete;

    std::shared_ptr<WindowHandle> CreateWindow(MessageSink& sink) override;
    // Runs until Quit, moving the virtual time to each next timer when nothing is queued.
    int Run() override;
    // May be called from any thread. Ends Run, and every RunUntil that runs inside it; a Quit
    // before Run makes the next Run return at once.
    void Quit(int exitCode) override;
    // Delivers messages and timers until done() holds or Quit is called. When nothing is queued
    // it moves the virtual time to the next timer; when no timer is set either, it waits a
    // bounded real time for a post from another thread.
    void RunUntil(const std::function<bool()>& done) override;
    Clock& GetClock() override;

    [[nodiscard]] VirtualClock& GetVirtualClock();
    // Delivers every queued message, the ones the handlers post included, and fires the timers
    // that are due at the current virtual time. The time does not move.
    void RunPending();
    // Moves the virtual time forward by duration, firing the timers that fall due in time order
    // (a repeating timer as often as its interval fits) and delivering messages in between.
    void AdvanceBy(Clock::Duration duration);
    // How many posted messages wait to be delivered to window.
    [[nodiscard]] std::size_t QueuedMessages(const WindowHandle& window) const;
    // The interval of timer id of window, when that timer is set.
    [[nodiscard]] std::optional<Clock::Duration> TimerInterval(const WindowHandle& window, TimerId id) const;

private:
    // Delivers one queued message or, when none is queued, fires one due timer.
    bool DeliverOne();
    // Waits in real time until something can be delivered, a timer is set, Quit is called or
    // done() holds; false when the wait limit passed first.
    bool WaitForActivity(const std::function<bool()>& done);

    Limits limits_;
    VirtualClock clock_;
    std::shared_ptr<ManualLoopState> state_;
};

// Thrown by RunUntil and Run when the loop could never reach its goal.
class EventLoopStalled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvex::platform::fake
