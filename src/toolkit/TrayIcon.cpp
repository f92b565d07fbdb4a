/*
 * Holds the tray icon's picture, tooltip and click target, and reports each change to the front
 * end while the icon is shown. A non-null front-end pointer is what marks the icon as shown.
 * Create fills the fields after an implicit Remove, and Remove clears that pointer.
 */
#include "toolkit/TrayIcon.h"

#include <utility>

#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::toolkit {

TrayIcon::~TrayIcon() { Remove(); }

void TrayIcon::Create(WindowImplBase& window, std::string icon, std::string tooltip) {
    Remove();
    if (!window.IsOpen()) {
        return;
    }
    frontEnd_ = &window.GetToolkit().GetFrontEnd();
    window_ = window.Handle();
    icon_ = std::move(icon);
    tooltip_ = std::move(tooltip);
    Changed();
}

void TrayIcon::Remove() {
    // The pointer is cleared before the report, so when TrayIconChanged runs, IsShown is already
    // false and the window handle is gone.
    if (FrontEnd* frontEnd = std::exchange(frontEnd_, nullptr)) {
        window_.reset();
        frontEnd->TrayIconChanged(*this);
    }
}

void TrayIcon::SetIcon(std::string icon) {
    icon_ = std::move(icon);
    Changed();
}

void TrayIcon::SetTooltip(std::string tooltip) {
    tooltip_ = std::move(tooltip);
    Changed();
}

void TrayIcon::Clicked(platform::LParam mouseMessage) {
    // After Remove the handle is reset, so a click that arrives late posts nothing.
    if (window_) {
        window_->PostMessage(kTrayMessage, 0, mouseMessage);
    }
}

void TrayIcon::Changed() {
    if (frontEnd_ != nullptr) {
        frontEnd_->TrayIconChanged(*this);
    }
}

}  // namespace orvex::toolkit
