#include "device/model/ApplyEngine.h"

#include <utility>

#include "device/model/SettingsReports.h"

namespace orvex {

ApplyEngine::ApplyEngine(ProfileSession& session, ReportSink& sink, ApplyUi& ui, std::function<bool()> deviceAsleep)
    : session_(session),
      sink_(sink),
      ui_(ui),
      deviceAsleep_(std::move(deviceAsleep)),
      snapshot_(std::make_unique<ProfileRecord>()) {}

void ApplyEngine::ApplyChanges() {
    if (deviceAsleep_()) {
        return;
    }
    ui_.StopReceiverWatchdog();
    ui_.ShowApplyRing(true);

    const std::optional<Plan> plan = TakeSnapshot();
    Shortfall shortfall;
    if (plan) {
        shortfall = SendSections(*plan);
    }
    ui_.StartReceiverWatchdog(kReceiverWatchdogInterval);
    if (plan) {
        TakeSnapshotAsApplied(shortfall);
        session_.RequestSaveStore();
        ui_.ShowNotConfirmed(shortfall.unconfirmed);
    }
    ui_.ShowApplyRing(false);
}

std::optional<ApplyEngine::Plan> ApplyEngine::TakeSnapshot() {
    ProfileSession::Access access = session_.Lock();
    const ProfileRecord* const current = access.Current();
    if (current == nullptr) {
        return std::nullopt;
    }
    *snapshot_ = *current;
    Plan plan;
    plan.fullApply = access.FullApplyPending();
    if (plan.fullApply) {
        plan.flags = SectionFlags::All();
    } else {
        plan.flags = DetectChanges(*snapshot_, access.Applied());
        plan.flags |= access.ResendSections();
    }
    access.SetFullApplyPending(false);
    return plan;
}

ApplyEngine::Shortfall ApplyEngine::SendSections(const Plan& plan) {
    const ProfileRecord& profile = *snapshot_;
    const SectionFlags& flags = plan.flags;
    Shortfall shortfall;
    SectionFlags& resend = shortfall.resend;
    if (plan.fullApply) {
        Send(BuildFullResendReport(), shortfall.fullApply, shortfall);
    }
    if (flags.dpi) {
        Send(BuildDpiReport(profile), resend.dpi, shortfall);
    }
    if (flags.lighting) {
        Send(BuildLightingReport(profile), resend.lighting, shortfall);
    }
    if (flags.polling) {
        Send(BuildPollingRateReport(profile), resend.polling, shortfall);
    }
    if (flags.buttons) {
        Send(BuildButtonReport(profile), resend.buttons, shortfall);
    }
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        if (profile.buttons[entry].assignment == kKindMacro && flags.macro[entry]) {
            Send(BuildMacroReport(profile, static_cast<int>(entry + 1)), resend.macro[entry], shortfall);
        }
    }
    return shortfall;
}

void ApplyEngine::Send(const std::vector<std::uint8_t>& report, bool& resend, Shortfall& shortfall) {
    const ReportDelivery delivery = sink_.SendReport(report);
    resend = delivery != ReportDelivery::Confirmed;
    shortfall.unconfirmed = shortfall.unconfirmed || delivery == ReportDelivery::Unconfirmed;
}

// The snapshot (what was sent, not the profile as it is now) becomes the applied copy; the
// sections the mouse does not have replace the resend sections, which this apply has sent.
void ApplyEngine::TakeSnapshotAsApplied(const Shortfall& shortfall) {
    ProfileSession::Access access = session_.Lock();
    access.Applied() = *snapshot_;
    access.SetResendSections(shortfall.resend);
    access.SetLastApplyUnconfirmed(shortfall.unconfirmed);
    if (shortfall.fullApply) {
        access.SetFullApplyPending(true);
    }
}

}  // namespace orvex
