#include "platform/LoopTasks.h"

#include <utility>

namespace orvex::platform {
namespace {

constexpr MessageId kRunTask = 1;

}  // namespace

LoopTasks::LoopTasks(EventLoop& loop) : handle_(loop.CreateWindow(*this)) {}

LoopTasks::~LoopTasks() { handle_->Close(); }

void LoopTasks::Post(Task task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    handle_->PostMessage(kRunTask);
}

// One message per task, so the tasks run in the order they were posted.
void LoopTasks::OnMessage(const Message& /*message*/) {
    Task task;
    {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
            return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    task();
}

}  // namespace orvex::platform
