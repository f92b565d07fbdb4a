#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "device/model/ProfileSession.h"
#include "device/model/ReportSink.h"
#include "device/model/SectionFlags.h"

namespace orvex {

// What an apply changes on the screen and in the main window's timers. Called on the apply
// worker; timers and controls belong to the user-interface thread, so an implementation posts
// these there and returns at once.
class ApplyUi {
public:
    virtual ~ApplyUi() = default;
    // Timer 512, the receiver watchdog: stopped while an apply runs, started again after it.
    virtual void StopReceiverWatchdog() = 0;
    virtual void StartReceiverWatchdog(std::chrono::milliseconds interval) = 0;
    // The busy indicator "apply_ring", when the skin has it.
    virtual void ShowApplyRing(bool visible) = 0;
    // After an apply that sent or tried its reports: whether the mouse left any of them
    // unconfirmed. The page tells the user until an apply is confirmed whole.
    virtual void ShowNotConfirmed(bool notConfirmed) = 0;
};

// Brings the mouse up to date with the current profile: sends the reports of the sections that
// differ from the applied copy (every section after a full-apply request), then takes the new
// applied copy and has the store saved (on the session's saving thread). Runs on the apply
// worker, one apply at a time.
//
// A report counts only once the mouse has it (ReportDelivery::Confirmed). The sections whose
// report it does not have stay to be sent again: the applied copy takes what was sent, and the
// session keeps those sections as resend sections, which the next apply sends whatever its
// comparison finds (a full-resend preamble the mouse does not have makes the next apply a full
// one). The user is told when a report went unconfirmed; a report the channel does not carry
// stays to be sent again without that.
//
// Locking: the comparison works on a snapshot of the current profile taken under the session
// lock, together with the full-apply flag, which the snapshot consumes. The reports are built
// from the snapshot and sent without the lock, because a send takes up to tens of seconds and
// the user keeps editing meanwhile. Afterwards, under the lock again, the snapshot (what was
// sent, not the profile as it is now) becomes the applied copy, so an edit made during the send
// still differs from it and goes out with the next apply; then the store is saved, which holds
// the lock only while it copies the profiles. A full-apply
// request made during the send stays set for the next apply for the same reason.
class ApplyEngine {
public:
    static constexpr std::chrono::milliseconds kReceiverWatchdogInterval{6000};

    // deviceAsleep: whether no awake mouse is known; an apply then does nothing at all.
    ApplyEngine(ProfileSession& session, ReportSink& sink, ApplyUi& ui, std::function<bool()> deviceAsleep);

    void ApplyChanges();

private:
    // The sections one apply sends, worked out from the snapshot.
    struct Plan {
        SectionFlags flags;
        bool fullApply = false;
    };
    // What of one apply the mouse does not have.
    struct Shortfall {
        SectionFlags resend;
        bool fullApply = false;    // the full-resend preamble
        bool unconfirmed = false;  // a report went unconfirmed (one not carried does not count)
    };

    // Takes the snapshot and its plan; nothing when there is no current profile (before the
    // stores are loaded), and then nothing is sent or saved either.
    std::optional<Plan> TakeSnapshot();
    Shortfall SendSections(const Plan& plan);
    // Sends report; when the mouse does not have it afterwards, sets resend and notes it in
    // shortfall.
    void Send(const std::vector<std::uint8_t>& report, bool& resend, Shortfall& shortfall);
    void TakeSnapshotAsApplied(const Shortfall& shortfall);

    ProfileSession& session_;
    ReportSink& sink_;
    ApplyUi& ui_;
    std::function<bool()> deviceAsleep_;
    std::unique_ptr<ProfileRecord> snapshot_;  // 33 KB: kept off the worker's stack
};

}  // namespace orvex
