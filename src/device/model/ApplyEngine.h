#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "device/model/ProfileSession.h"
#include "device/model/ReportSink.h"
#include "device/model/SectionFlags.h"
#include "device/model/SettingsReports.h"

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
// Locking: the comparison works on a record the session keeps for the apply, a copy of the
// current profile taken under the session lock together with the full-apply flag, which the copy
// consumes. Each report is built from that record under the lock and sent without it, because a
// send takes up to tens of seconds and the user keeps editing meanwhile. Afterwards, under the
// lock again, the record (what was sent, not the profile as it is now) becomes the applied copy,
// so an edit made during the send still differs from it and goes out with the next apply; then
// the store is saved, which holds the lock only while it copies the profiles. A full-apply
// request made during the send stays set for the next apply for the same reason.
//
// A change the mouse reports about itself during the apply (its DPI stage, polling rate or
// lighting effect, chosen with its own buttons) is later than the edits the apply sends, so it
// wins: the session writes it into the record too. A report built after it carries it, and the
// applied copy includes it. A report built before it may have reached the mouse before or after
// the change (its status message takes a moment to arrive), so the engine builds every report
// again once it is sent, and sends it again when the record has changed meanwhile; the mouse
// then holds the change whichever came first. A mouse that changes a report's settings during
// each of kMostSendsOfAReport sends leaves that section unconfirmed, to be sent again.
class ApplyEngine {
public:
    static constexpr std::chrono::milliseconds kReceiverWatchdogInterval{6000};
    static constexpr int kMostSendsOfAReport = 3;

    // deviceAsleep: whether no awake mouse is known; an apply then does nothing at all.
    ApplyEngine(ProfileSession& session, ReportSink& sink, ApplyUi& ui, std::function<bool()> deviceAsleep);

    void ApplyChanges();

private:
    // The sections one apply sends, worked out when it begins; the macro flags only of buttons
    // that play a macro.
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

    // Builds one report from the record an apply sends from.
    using ReportBuilder = std::function<Report(const ProfileRecord& profile)>;

    // Starts the apply on a copy of the current profile and works out its plan; nothing when
    // there is no current profile (before the stores are loaded), and then nothing is sent or
    // saved either.
    std::optional<Plan> BeginApply();
    Shortfall SendSections(const Plan& plan);
    // Sends the report that build makes, again while the mouse changed it during the send; when
    // the mouse does not have it afterwards, sets resend and notes it in shortfall.
    void Send(const ReportBuilder& build, bool& resend, Shortfall& shortfall);
    [[nodiscard]] Report Build(const ReportBuilder& build);
    void FinishApply(const Shortfall& shortfall);

    ProfileSession& session_;
    ReportSink& sink_;
    ApplyUi& ui_;
    std::function<bool()> deviceAsleep_;
};

}  // namespace orvex
