#pragma once

#include <functional>
#include <memory>

#include "device/transport/MouseAbsence.h"
#include "platform/EventLoop.h"
#include "platform/Jobs.h"
#include "platform/LoopTasks.h"

namespace orvex::ui {

// Finds out why no mouse can be reached on a thread of its own, since the system's device lists
// and its Bluetooth service may keep it waiting, and hands the answer to the user-interface
// thread. A request made while a check runs starts one more once it is over, and only the
// answer of that one is told: an answer is never older than the last request.
class AbsenceCheck {
public:
    using Answer = std::function<void(MouseAbsence absence)>;

    // Asks hidAccess and bluetooth (null: none); onAnswer runs on loop's thread.
    AbsenceCheck(platform::EventLoop& loop, HidAccessQuery hidAccess, std::shared_ptr<platform::BluetoothLe> bluetooth,
                 Answer onAnswer);
    AbsenceCheck(const AbsenceCheck&) = delete;
    AbsenceCheck& operator=(const AbsenceCheck&) = delete;

    // On the user-interface thread.
    void Request();

private:
    void Start();
    void OnAnswer(MouseAbsence absence);

    // Read by the checking thread; never changed.
    const HidAccessQuery hidAccess_;
    const std::shared_ptr<platform::BluetoothLe> bluetooth_;
    // The user-interface thread's.
    Answer onAnswer_;
    bool running_ = false;
    bool requestedAgain_ = false;
    // An answer still waiting here when the check ends is dropped.
    platform::LoopTasks answers_;
    // Last: it ends first, once the check that runs is over.
    platform::JobThread thread_;
};

}  // namespace orvex::ui
