/*
 * Runs the absence diagnosis on a job thread and posts its answer back to the loop's thread. A
 * request made during a check only sets a flag, so OnAnswer starts one further check instead of
 * telling the older answer.
 */
#include "ui/AbsenceCheck.h"

#include <utility>

namespace orvex::ui {

AbsenceCheck::AbsenceCheck(platform::EventLoop& loop, HidAccessQuery hidAccess,
                           std::shared_ptr<platform::BluetoothLe> bluetooth, Answer onAnswer)
    : hidAccess_(std::move(hidAccess)),
      bluetooth_(std::move(bluetooth)),
      onAnswer_(std::move(onAnswer)),
      answers_(loop) {}

void AbsenceCheck::Request() {
    // Requests during one check fold into a single flag: three requests while a check runs start
    // just one more check.
    if (running_) {
        requestedAgain_ = true;
        return;
    }
    Start();
}

void AbsenceCheck::Start() {
    running_ = true;
    thread_.Post([this] {
        const MouseAbsence absence = DiagnoseAbsence(hidAccess_, bluetooth_.get());
        // The answer goes through answers_, so onAnswer_ and both flags are touched only on the
        // loop's thread.
        answers_.Post([this, absence] { OnAnswer(absence); });
    });
}

// An answer older than a request is not told: the check that follows it answers instead.
void AbsenceCheck::OnAnswer(MouseAbsence absence) {
    running_ = false;
    if (std::exchange(requestedAgain_, false)) {
        Start();
        return;
    }
    onAnswer_(absence);
}

}  // namespace orvex::ui
