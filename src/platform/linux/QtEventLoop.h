#pragma once

#include <memory>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/SteadyClock.h"

namespace orvex::platform {

class QtLoopControl;

// The production event loop: Qt's. Each window is a receiver object living on the UI thread;
// posted messages travel as Qt events (so any thread may post), and each timer id of a window
// is one QTimer. Create it on the UI thread after the QCoreApplication (or QApplication).
class QtEventLoop final : public EventLoop {
public:
    QtEventLoop();
    // Closes every window still open: handles kept by other threads drop their posts from now on.
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    std::shared_ptr<WindowHandle> CreateWindow(MessageSink& sink) override;
    // QCoreApplication::exec.
    int Run() override;
    // May be called from any thread. Queued like a quit message: it ends Run and every RunUntil
    // inside it, and a Quit before Run makes Run return at once.
    void Quit(int exitCode) override;
    // A nested Qt event loop that processes events until done() holds or Quit is handled.
    // done() is checked after each batch of events, so it should change through what the loop
    // delivers (a message, a timer, a user action), not only in another thread.
    void RunUntil(const std::function<bool()>& done) override;
    Clock& GetClock() override;

private:
    SteadyClock clock_;
    bool quitRequested_ = false;
    // Receives the quit requests; parent of every window's receiver object.
    std::unique_ptr<QtLoopControl> control_;
    std::vector<std::weak_ptr<WindowHandle>> windows_;
};

}  // namespace orvex::platform
