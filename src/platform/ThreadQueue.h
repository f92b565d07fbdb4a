#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/Message.h"

namespace orvex::platform {

// The message queue of a worker thread: any thread posts, the worker waits for the next
// message. After PostQuit, Wait returns nothing once the messages posted before it are taken.
class ThreadQueue {
public:
    void Post(const Message& message);
    void PostQuit();
    // Blocks until a message or the quit request arrives.
    std::optional<Message> Wait();
    // Like Wait, but gives up after timeout (real time): nothing then as well.
    std::optional<Message> WaitFor(std::chrono::milliseconds timeout);
    // True once the quit request was made and every message posted before it was taken.
    [[nodiscard]] bool Ended();

private:
    // The oldest message, taken off the queue; the caller holds mutex_.
    std::optional<Message> TakeLocked();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Message> messages_;
    bool quitRequested_ = false;
};

}  // namespace orvex::platform
