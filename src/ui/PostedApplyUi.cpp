/*
 * Carries the apply engine's screen calls from the apply worker to the user-interface thread. Each
 * public method posts a message with its argument packed into wParam to a window made on the
 * toolkit's loop. OnMessage then unpacks it and acts on the main window's watchdog timer, busy
 * ring or not-confirmed line. The destructor closes that window.
 */
#include "ui/PostedApplyUi.h"

#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/PageControlNames.h"
#include "ui/WindowMessages.h"

namespace orvex::ui {
namespace {

// The messages of the poster's own window.
constexpr platform::MessageId kStopWatchdog = 1;
constexpr platform::MessageId kStartWatchdog = 2;  // wParam: the interval in milliseconds
constexpr platform::MessageId kShowApplyRing = 3;  // wParam: 1 visible, 0 hidden
constexpr platform::MessageId kShowNotConfirmed = 4;  // wParam: 1 visible, 0 hidden

}  // namespace

// The posting window is created in the initializer, with this object as its message sink.
PostedApplyUi::PostedApplyUi(toolkit::WindowImplBase& mainWindow)
    : mainWindow_(mainWindow), handle_(mainWindow.GetToolkit().GetLoop().CreateWindow(*this)) {}

PostedApplyUi::~PostedApplyUi() { handle_->Close(); }

void PostedApplyUi::StopReceiverWatchdog() { handle_->PostMessage(kStopWatchdog); }

void PostedApplyUi::StartReceiverWatchdog(std::chrono::milliseconds interval) {
    // The interval's millisecond count travels as the WParam and is turned back into milliseconds
    // in OnMessage.
    handle_->PostMessage(kStartWatchdog, static_cast<platform::WParam>(interval.count()));
}

void PostedApplyUi::ShowApplyRing(bool visible) { handle_->PostMessage(kShowApplyRing, visible ? 1 : 0); }

void PostedApplyUi::ShowNotConfirmed(bool notConfirmed) {
    handle_->PostMessage(kShowNotConfirmed, notConfirmed ? 1 : 0);
}

void PostedApplyUi::OnMessage(const platform::Message& message) {
    switch (message.id) {
        case kStopWatchdog:
            mainWindow_.KillTimer(kReceiverWatchdogTimer);
            break;
        case kStartWatchdog:
            // The main window owns the watchdog timer under the id kReceiverWatchdogTimer, so
            // stopping and starting both act on that one timer.
            mainWindow_.SetTimer(kReceiverWatchdogTimer, std::chrono::milliseconds(message.wParam));
            break;
        case kShowApplyRing:
            if (auto* ring = mainWindow_.FindControl("apply_ring")) {
                // Only a wParam of 1 shows the ring; any other value hides it.
                ring->SetVisible(message.wParam == 1);
            }
            break;
        case kShowNotConfirmed:
            if (auto* line = mainWindow_.FindControl(kNotConfirmedLabel)) {
                line->SetVisible(message.wParam == 1);
            }
            break;
        // Unknown message ids are ignored.
        default:
            break;
    }
}

}  // namespace orvex::ui
