#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/EventLoop.h"
#include "platform/Window.h"

namespace orvex::platform {

// Work that other threads hand back to the event loop's thread (the user-interface thread):
// each task runs there, in posting order, delivered as a message of a window of its own.
class LoopTasks final : private MessageSink {
public:
    using Task = std::function<void()>;

    explicit LoopTasks(EventLoop& loop);
    // Tasks not run yet are dropped.
    ~LoopTasks() override;
    LoopTasks(const LoopTasks&) = delete;
    LoopTasks& operator=(const LoopTasks&) = delete;

    // May be called from any thread; returns at once.
    void Post(Task task);

private:
    void OnMessage(const Message& message) override;
    void OnTimer(TimerId /*id*/) override {}

    std::mutex mutex_;
    std::deque<Task> tasks_;
    std::shared_ptr<WindowHandle> handle_;
};

}  // namespace orvex::platform
