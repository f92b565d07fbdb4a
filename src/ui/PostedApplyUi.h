#pragma once

#include <chrono>
#include <memory>

#include "device/model/ApplyEngine.h"
#include "platform/Window.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

// The apply engine's view of the screen, called on the apply worker. Timers and controls belong
// to the user-interface thread, so each call is posted to a window of its own on that thread's
// loop and carried out there on the main window: timer 512, the busy indicator "apply_ring" and
// the page's line saying that the mouse did not confirm the change.
class PostedApplyUi final : public ApplyUi, private platform::MessageSink {
public:
    // mainWindow outlives this object.
    explicit PostedApplyUi(toolkit::WindowImplBase& mainWindow);
    // Later posts are dropped.
    ~PostedApplyUi() override;
    PostedApplyUi(const PostedApplyUi&) = delete;
    PostedApplyUi& operator=(const PostedApplyUi&) = delete;

    void StopReceiverWatchdog() override;
    void StartReceiverWatchdog(std::chrono::milliseconds interval) override;
    void ShowApplyRing(bool visible) override;
    void ShowNotConfirmed(bool notConfirmed) override;

private:
    void OnMessage(const platform::Message& message) override;
    void OnTimer(platform::TimerId /*id*/) override {}

    toolkit::WindowImplBase& mainWindow_;
    std::shared_ptr<platform::WindowHandle> handle_;
};

}  // namespace orvex::ui
