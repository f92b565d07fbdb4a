#pragma once

#include <atomic>

#include "device/model/ProfileSession.h"
#include "platform/LoopTasks.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

// The page's line that says changes are not yet on the mouse ("ms_1_label_unsent"): shown while
// the session says so (edits not sent, or a report the mouse left unconfirmed), hidden once the
// mouse has confirmed them all. Follow may be called on any thread (an edit on the user-interface thread,
// an apply's outcome on the apply worker); the user-interface thread then looks at the session
// and shows or hides the line. Follows made while one is on its way are covered by it.
class UnsentChangesLine {
public:
    // window holds the line; both outlive this object.
    UnsentChangesLine(toolkit::WindowImplBase& window, ProfileSession& session);

    void Follow();

private:
    void Show();

    toolkit::WindowImplBase& window_;
    ProfileSession& session_;
    std::atomic<bool> followPosted_ = false;
    platform::LoopTasks tasks_;  // last: a follow still on its way goes first
};

}  // namespace orvex::ui
