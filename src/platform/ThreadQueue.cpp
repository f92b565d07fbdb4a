/*
 * A mutex-guarded deque with a condition variable. Post and PostQuit change it under the lock and
 * then notify; Wait and WaitFor block until a message or the quit request is there, then take the
 * oldest message through TakeLocked.
 */
#include "platform/ThreadQueue.h"

namespace orvex::platform {

void ThreadQueue::Post(const Message& message) {
    {
        const std::lock_guard lock(mutex_);
        // A message posted after the quit request would never be taken: the worker is ending.
        if (quitRequested_) {
            return;
        }
        messages_.push_back(message);
    }
    changed_.notify_one();
}

void ThreadQueue::PostQuit() {
    {
        const std::lock_guard lock(mutex_);
        quitRequested_ = true;
    }
    // All waiters are woken, since each of them must see the quit request.
    changed_.notify_all();
}

std::optional<Message> ThreadQueue::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !messages_.empty() || quitRequested_; });
    // Messages posted before the quit are still handed out; only an empty queue gives nothing.
    return TakeLocked();
}

std::optional<Message> ThreadQueue::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return !messages_.empty() || quitRequested_; });
    return TakeLocked();
}

bool ThreadQueue::Ended() {
    const std::lock_guard lock(mutex_);
    return quitRequested_ && messages_.empty();
}

std::optional<Message> ThreadQueue::TakeLocked() {
    if (messages_.empty()) {
        return std::nullopt;
    }
    const Message message = messages_.front();
    messages_.pop_front();
    return message;
}

}  // namespace orvex::platform
