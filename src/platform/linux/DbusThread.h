#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "platform/linux/FileDescriptor.h"

namespace sdbus {
class IConnection;
}

namespace orvex::platform {

// One D-Bus connection and the one thread that uses it. sdbus-c++ makes its connections
// thread-aware but not thread-safe (only sending method calls and emitting signals may come from
// any thread; matches, slots and exported objects may not), so nothing but this thread touches
// the connection: it dispatches the incoming messages (match and method handlers run here) and
// runs the work other threads hand it, one piece at a time, between two dispatches. Method calls
// made here are synchronous and bounded by the connection's call timeout.
class DbusThread {
public:
    using Work = std::function<void()>;

    explicit DbusThread(std::unique_ptr<sdbus::IConnection> connection);
    // Runs the work handed over so far, stops the thread and closes the connection. Must not
    // run on this thread.
    ~DbusThread();
    DbusThread(const DbusThread&) = delete;
    DbusThread& operator=(const DbusThread&) = delete;

    // The connection, for work running on this thread only.
    [[nodiscard]] sdbus::IConnection& Connection() const { return *connection_; }
    [[nodiscard]] bool IsCurrent() const { return loopThread_.load() == std::this_thread::get_id(); }

    // Runs work on this thread and returns its result, or throws what it threw (better caught
    // in work: the sanitizers cannot follow an exception handed between threads). Called on
    // this thread (from a handler), it runs at once.
    template <typename Function>
    std::invoke_result_t<Function&> Run(Function work) {
        if (IsCurrent()) {
            return work();
        }
        // The posted work owns the task: its shared state outlives the wake-up of this thread.
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Function&>()>>(std::move(work));
        auto result = task->get_future();
        Post([task] { (*task)(); });
        return result.get();
    }

    // Hands work over without waiting. Called on this thread, the work runs once the message
    // being dispatched is done with. An exception it throws is traced and dropped.
    void Post(Work work);

private:
    void Loop();
    // Runs the work handed over; false once the thread is asked to stop and nothing is left.
    bool RunHandedWork();
    // Dispatches the messages that have arrived; false when the connection has failed.
    bool DispatchMessages();
    // Sleeps until a message or work arrives, or the connection's next timeout.
    void WaitForActivity(bool withConnection);

    std::unique_ptr<sdbus::IConnection> connection_;
    FileDescriptor wakeUp_;  // an eventfd written for each piece of work and for stopping
    std::mutex mutex_;
    std::deque<Work> work_;
    bool stopping_ = false;
    std::atomic<std::thread::id> loopThread_{};
    std::thread thread_;
};

}  // namespace orvex::platform
