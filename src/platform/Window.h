#pragma once

#include <chrono>
#include <memory>

#include "platform/Message.h"

namespace orvex::platform {

// What a window does with what reaches it; called on the thread that runs the event loop.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void OnMessage(const Message& message) = 0;
    virtual void OnTimer(TimerId id) = 0;
};

// A window of the event loop, as senders see it. PostMessage may be called from any thread and
// never blocks; once the window is closed, posts are dropped. Timers belong to the loop's
// thread: SetTimer (re)arms a repeating timer by id, KillTimer stops it.
class WindowHandle {
public:
    virtual ~WindowHandle() = default;
    virtual void PostMessage(MessageId id, WParam wParam = 0, LParam lParam = 0) = 0;
    virtual void SetTimer(TimerId id, std::chrono::milliseconds interval) = 0;
    virtual void KillTimer(TimerId id) = 0;
    // Stops delivery: later posts are dropped, timers are killed. Called when the window ends.
    virtual void Close() = 0;
};

}  // namespace orvex::platform
