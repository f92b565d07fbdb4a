#include "ui/UnsentChangesLine.h"

#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/PageControlNames.h"

namespace orvex::ui {

UnsentChangesLine::UnsentChangesLine(toolkit::WindowImplBase& window, ProfileSession& session)
    : window_(window), session_(session), tasks_(window.GetToolkit().GetLoop()) {}

void UnsentChangesLine::Follow() {
    if (!followPosted_.exchange(true)) {
        tasks_.Post([this] { Show(); });
    }
}

// The flag is cleared before the session is looked at: a change made after that posts a follow
// of its own.
void UnsentChangesLine::Show() {
    followPosted_ = false;
    const bool unsent = session_.ChangesNotOnMouse();
    if (toolkit::Control* line = window_.FindControl(kUnsentLabel)) {
        line->SetVisible(unsent);
    }
}

}  // namespace orvex::ui
