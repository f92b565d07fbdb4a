/*
 * A test event loop on a virtual clock. ManualEventLoop and each ManualWindow it hands out share
 * one ManualLoopState under its mutex: handles append messages and timers to it, and DeliverOne
 * takes them off, queued messages before due timers, calling the sink with the lock released.
 * RunUntil and AdvanceBy move the virtual clock straight to the next due timer instead of
 * sleeping. RunUntil throws EventLoopStalled when timers run past a virtual horizon, or when
 * nothing arrives within a real-time wait.
 */
#include "platform/fake/ManualEventLoop.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvex::platform::fake {

using WindowKey = std::uint64_t;

// Held by the loop through a shared_ptr and by its handles through weak_ptrs, so a handle that
// outlives the loop finds no state and drops what it posts.
struct ManualLoopState {
    struct Posted {
        WindowKey window = 0;
        Message message;
    };
    struct Timer {
        WindowKey window = 0;
        TimerId id = 0;
        Clock::Duration interval{};
        Clock::TimePoint due{};
        // Orders timers that fall due at the same time: the one armed first fires first.
        std::uint64_t armedOrder = 0;
    };

    std::mutex mutex;
    std::condition_variable activity;
    // The sinks are not owned; each must stay alive until its window is closed or the loop ends.
    std::map<WindowKey, MessageSink*> windows;
    std::deque<Posted> queue;
    std::vector<Timer> timers;
    // Keys start at 1 and are never reused, so a closed window's key never matches a later window.
    WindowKey nextWindow = 1;
    std::uint64_t nextArmedOrder = 0;
    bool quitRequested = false;
    int exitCode = 0;

    // The timer that falls due first, or timers.end(). Requires the mutex.
    std::vector<Timer>::iterator EarliestTimer() {
        // Due time decides, then armedOrder: two timers both due at 100 with armedOrder 3 and 5
        // fire in that order, 3 first.
        return std::min_element(timers.begin(), timers.end(), [](const Timer& left, const Timer& right) {
            return std::pair(left.due, left.armedOrder) < std::pair(right.due, right.armedOrder);
        });
    }

    void CloseWindow(WindowKey window) {
        {
            const std::lock_guard lock(mutex);
            windows.erase(window);
            // Messages and timers already queued for the window go too, so nothing reaches its
            // sink after Close.
            std::erase_if(queue, [window](const Posted& posted) { return posted.window == window; });
            std::erase_if(timers, [window](const Timer& timer) { return timer.window == window; });
        }
        activity.notify_all();
    }
};

namespace {

class ManualWindow final : public WindowHandle {
public:
    // The thread that creates the window counts as the loop's thread for the timer checks.
    ManualWindow(std::weak_ptr<ManualLoopState> state, WindowKey key, const Clock& clock)
        : state_(std::move(state)), key_(key), clock_(clock), loopThread_(std::this_thread::get_id()) {}

    void PostMessage(MessageId id, WParam wParam, LParam lParam) override {
        const auto state = state_.lock();
        if (!state) {
            return;
        }
        {
            const std::lock_guard lock(state->mutex);
            // A closed window drops the post, whichever thread makes it.
            if (!state->windows.contains(key_)) {
                return;
            }
            state->queue.push_back({key_, Message{id, wParam, lParam}});
        }
        state->activity.notify_all();
    }

    void SetTimer(TimerId id, std::chrono::milliseconds interval) override {
        RequireLoopThread("SetTimer");
        const auto state = state_.lock();
        if (!state) {
            return;
        }
        // A zero interval would fire without end at one instant; the shortest period is 1 ms.
        const Clock::Duration period = std::max(interval, Clock::Duration(1));
        {
            const std::lock_guard lock(state->mutex);
            if (!state->windows.contains(key_)) {
                return;
            }
            // Re-arming an id replaces its earlier timer, so SetTimer restarts the period from
            // now.
            std::erase_if(state->timers, [&](const ManualLoopState::Timer& timer) { return Matches(timer, id); });
            // First due one period from now: with the clock at 1000 and an interval of 250, the
            // timer falls due at 1250.
            state->timers.push_back({key_, id, period, clock_.Now() + period, state->nextArmedOrder++});
        }
        state->activity.notify_all();
    }

    void KillTimer(TimerId id) override {
        RequireLoopThread("KillTimer");
        if (const auto state = state_.lock()) {
            const std::lock_guard lock(state->mutex);
            std::erase_if(state->timers, [&](const ManualLoopState::Timer& timer) { return Matches(timer, id); });
        }
    }

    void Close() override {
        if (const auto state = state_.lock()) {
            state->CloseWindow(key_);
        }
    }

    [[nodiscard]] WindowKey Key() const { return key_; }

private:
    // Qt's timers work only on the loop's thread; the test loop refuses what production could
    // not do, so that a test shows the mistake.
    void RequireLoopThread(const char* operation) const {
        if (std::this_thread::get_id() != loopThread_) {
            std::fprintf(stderr, "ManualEventLoop: %s called off the loop's thread\n", operation);
            std::abort();
        }
    }

    [[nodiscard]] bool Matches(const ManualLoopState::Timer& timer, TimerId id) const {
        return timer.window == key_ && timer.id == id;
    }

    std::weak_ptr<ManualLoopState> state_;
    WindowKey key_;
    const Clock& clock_;
    std::thread::id loopThread_;
};

// The key of window, when it is one of a manual loop's.
std::optional<WindowKey> KeyOf(const WindowHandle& window) {
    // A handle of another kind gives no key; QueuedMessages and TimerInterval then match nothing.
    const auto* manualWindow = dynamic_cast<const ManualWindow*>(&window);
    return manualWindow != nullptr ? std::optional(manualWindow->Key()) : std::nullopt;
}

}  // namespace

ManualEventLoop::ManualEventLoop() : ManualEventLoop(Limits{}) {}

ManualEventLoop::ManualEventLoop(Limits limits) : limits_(limits), state_(std::make_shared<ManualLoopState>()) {}

ManualEventLoop::~ManualEventLoop() {
    // Handles may outlive the loop in other threads' hands; from now on their posts are dropped.
    const std::lock_guard lock(state_->mutex);
    state_->windows.clear();
    state_->queue.clear();
    state_->timers.clear();
}

std::shared_ptr<WindowHandle> ManualEventLoop::CreateWindow(MessageSink& sink) {
    const std::lock_guard lock(state_->mutex);
    const WindowKey key = state_->nextWindow++;
    state_->windows.emplace(key, &sink);
    // The handle holds only a weak reference to the state and a reference to this loop's clock.
    return std::make_shared<ManualWindow>(state_, key, clock_);
}

int ManualEventLoop::Run() {
    // A condition that never holds, so only Quit ends the run.
    RunUntil([] { return false; });
    const std::lock_guard lock(state_->mutex);
    // Cleared so the loop can be run again; the exit code is returned as Quit set it.
    state_->quitRequested = false;
    return state_->exitCode;
}

void ManualEventLoop::Quit(int exitCode) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->quitRequested = true;
        state_->exitCode = exitCode;
    }
    state_->activity.notify_all();
}

void ManualEventLoop::RunUntil(const std::function<bool()>& done) {
    // The virtual horizon is measured from the time this run starts.
    const Clock::TimePoint start = clock_.Now();
    // Quit is checked under the lock, but done() is called without it, so the condition may itself
    // post or touch the loop.
    const auto finished = [&] {
        {
            const std::lock_guard lock(state_->mutex);
            if (state_->quitRequested) {
                return true;
            }
        }
        return done();
    };
    while (!finished()) {
        // Queued messages and timers already due come first; the clock moves only when neither is
        // left.
        if (DeliverOne()) {
            continue;
        }
        std::optional<Clock::TimePoint> nextDue;
        {
            const std::lock_guard lock(state_->mutex);
            if (const auto timer = state_->EarliestTimer(); timer != state_->timers.end()) {
                nextDue = timer->due;
            }
        }
        if (nextDue) {
            // With the run started at 0 and a horizon of 60000, a next timer due at 60001 throws
            // instead of firing.
            if (*nextDue - start > limits_.virtualHorizon) {
                throw EventLoopStalled("the event loop ran its timers for " +
                                       std::to_string(limits_.virtualHorizon.count()) +
                                       " ms of virtual time and the awaited condition never held");
            }
            // Jumps virtual time straight to the earliest due, so the next DeliverOne fires that
            // timer.
            clock_.AdvanceTo(*nextDue);
            continue;
        }
        // With no messages and no timers only another thread can still post, so this waits in real
        // time.
        if (!WaitForActivity(done)) {
            throw EventLoopStalled("deadlock: nothing queued, no timer set, and no other thread posted within " +
                                   std::to_string(limits_.realWaitForPosts.count()) + " ms");
        }
    }
}

Clock& ManualEventLoop::GetClock() {
    return clock_;
}

VirtualClock& ManualEventLoop::GetVirtualClock() {
    return clock_;
}

void ManualEventLoop::RunPending() {
    // Delivers everything that can be delivered at the current virtual time; the clock never moves
    // here.
    while (DeliverOne()) {
    }
}

// Fires, in due order, each timer that falls due by the target, stepping the clock to every due
// time. With the clock at 0, a 100 interval and AdvanceBy(250), the timer fires at 100 and at 200,
// and the clock ends at 250.
void ManualEventLoop::AdvanceBy(Clock::Duration duration) {
    const Clock::TimePoint target = clock_.Now() + duration;
    RunPending();
    while (true) {
        std::optional<Clock::TimePoint> nextDue;
        {
            const std::lock_guard lock(state_->mutex);
            // A timer due exactly at the target fires within this call.
            if (const auto timer = state_->EarliestTimer(); timer != state_->timers.end() && timer->due <= target) {
                nextDue = timer->due;
            }
        }
        if (!nextDue) {
            break;
        }
        clock_.AdvanceTo(*nextDue);
        RunPending();
    }
    // Messages that fall due exactly at the target are delivered by the RunPending that follows.
    clock_.AdvanceTo(target);
    RunPending();
}

std::size_t ManualEventLoop::QueuedMessages(const WindowHandle& window) const {
    const std::optional<WindowKey> key = KeyOf(window);
    const std::lock_guard lock(state_->mutex);
    return static_cast<std::size_t>(std::ranges::count_if(
        state_->queue, [&](const ManualLoopState::Posted& posted) { return posted.window == key; }));
}

// The stored interval is the period after the clamp, so an interval of zero reads back as one
// tick.
std::optional<Clock::Duration> ManualEventLoop::TimerInterval(const WindowHandle& window, TimerId id) const {
    const std::optional<WindowKey> key = KeyOf(window);
    const std::lock_guard lock(state_->mutex);
    for (const ManualLoopState::Timer& timer : state_->timers) {
        if (timer.window == key && timer.id == id) {
            return timer.interval;
        }
    }
    return std::nullopt;
}

// Delivers one queued message or one due timer and tells whether it did. The lock is released
// before the sink runs, so handlers may post, set timers or close windows.
bool ManualEventLoop::DeliverOne() {
    std::unique_lock lock(state_->mutex);
    while (!state_->queue.empty()) {
        const ManualLoopState::Posted posted = state_->queue.front();
        state_->queue.pop_front();
        const auto window = state_->windows.find(posted.window);
        // A message whose window has since closed is dropped, and the next one is tried.
        if (window == state_->windows.end()) {
            continue;
        }
        MessageSink& sink = *window->second;
        lock.unlock();
        sink.OnMessage(posted.message);
        return true;
    }
    const Clock::TimePoint now = clock_.Now();
    const auto timer = state_->EarliestTimer();
    // Nothing is delivered when no timer is due yet at the current virtual time.
    if (timer == state_->timers.end() || timer->due > now) {
        return false;
    }
    // Re-armed before the handler runs, so the handler may kill or re-set it.
    timer->due = now + timer->interval;
    // A fresh order puts this timer behind any others that already fall due at the same new time.
    timer->armedOrder = state_->nextArmedOrder++;
    const TimerId id = timer->id;
    // The window is present: closing a window removes its timers as well.
    MessageSink& sink = *state_->windows.at(timer->window);
    lock.unlock();
    sink.OnTimer(id);
    return true;
}

// Polls in 5 ms slices of real time until realWaitForPosts runs out. It gives true on a queued
// message, any timer, a quit request or done() holding, and false at the deadline.
bool ManualEventLoop::WaitForActivity(const std::function<bool()>& done) {
    using RealClock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(5);
    const RealClock::time_point deadline = RealClock::now() + limits_.realWaitForPosts;
    while (true) {
        {
            std::unique_lock lock(state_->mutex);
            const bool active = state_->activity.wait_for(lock, kSlice, [this] {
                // Any timer counts, due or not, because RunUntil can reach it by advancing virtual
                // time.
                return !state_->queue.empty() || !state_->timers.empty() || state_->quitRequested;
            });
            if (active) {
                return true;
            }
        }
        // The condition may also be set by another thread without a post.
        if (done()) {
            return true;
        }
        // The deadline is checked only after a slice that found nothing, so a post that arrives
        // late in the wait still counts.
        if (RealClock::now() >= deadline) {
            return false;
        }
    }
}

}  // namespace orvex::platform::fake
