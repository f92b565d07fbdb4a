#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "drivers/hiddriver/hiddriver.h"
#include "platform/Message.h"
#include "platform/Window.h"

namespace orvex {

// The program's window as a driver library's monitor thread sees it: the C structure whose post
// function forwards each message to post. The structure's address is handed to the library, so
// the object stays where it is until the library's monitor is closed.
class DriverWindow {
public:
    using Post = std::function<void(platform::MessageId, platform::WParam, platform::LParam)>;

    explicit DriverWindow(Post post);
    DriverWindow(const DriverWindow&) = delete;
    DriverWindow& operator=(const DriverWindow&) = delete;

    [[nodiscard]] const HidDriverWindow* CWindow() const { return &window_; }

private:
    static void PostFromDriver(void* context, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    Post post_;
    HidDriverWindow window_;
};

// Posts to window, which it keeps alive for as long as the driver may post.
DriverWindow::Post PostingTo(std::shared_ptr<platform::WindowHandle> window);

}  // namespace orvex
