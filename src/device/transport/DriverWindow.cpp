/*
 * Bridges a driver library's C window callback to a std::function. The library calls
 * PostFromDriver with this object as context, and PostFromDriver forwards the message to post_.
 */
#include "device/transport/DriverWindow.h"

#include <utility>

namespace orvex {

DriverWindow::DriverWindow(Post post) : post_(std::move(post)), window_{this, &DriverWindow::PostFromDriver} {}

void DriverWindow::PostFromDriver(void* context, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    static_cast<DriverWindow*>(context)->post_(message, wParam, lParam);
}

DriverWindow::Post PostingTo(std::shared_ptr<platform::WindowHandle> window) {
    // The lambda owns a share of the window, so the handle lives as long as any copy of the
    // returned Post.
    return [window = std::move(window)](platform::MessageId message, platform::WParam wParam,
                                        platform::LParam lParam) { window->PostMessage(message, wParam, lParam); };
}

}  // namespace orvex
