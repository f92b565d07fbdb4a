#pragma once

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

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Message> messages_;
    bool quitRequested_ = false;
};

}  // namespace orvex::platform
