#pragma once

#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/Window.h"

namespace orvex::platform {

// The user-interface thread's loop: delivers posted messages and timers to windows.
// Production runs on Qt's event loop; tests run a manual loop on a virtual clock.
class EventLoop {
public:
    virtual ~EventLoop() = default;

    // A new window whose messages and timers go to sink. The handle is shared with every
    // sender; sink must outlive the handle's open life (call Close before destroying it).
    virtual std::shared_ptr<WindowHandle> CreateWindow(MessageSink& sink) = 0;

    // Runs until Quit; returns the exit code given to Quit.
    virtual int Run() = 0;
    virtual void Quit(int exitCode) = 0;

    // A nested loop, as a modal dialog runs: delivers messages and timers until done() holds.
    virtual void RunUntil(const std::function<bool()>& done) = 0;

    // The clock the loop's timers follow.
    virtual Clock& GetClock() = 0;
};

}  // namespace orvex::platform
