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
    if (plan) {
        SendSections(*plan);
    }
    ui_.StartReceiverWatchdog(kReceiverWatchdogInterval);
    if (plan) {
        session_.Lock().Applied() = *snapshot_;
        session_.SaveStore();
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
    plan.flags = plan.fullApply ? SectionFlags::All() : DetectChanges(*snapshot_, access.Applied());
    access.SetFullApplyPending(false);
    return plan;
}

void ApplyEngine::SendSections(const Plan& plan) {
    const ProfileRecord& profile = *snapshot_;
    const SectionFlags& flags = plan.flags;
    if (plan.fullApply) {
        Send(BuildFullResendReport());
    }
    if (flags.dpi) {
        Send(BuildDpiReport(profile));
    }
    if (flags.lighting) {
        Send(BuildLightingReport(profile));
    }
    if (flags.polling) {
        Send(BuildPollingRateReport(profile));
    }
    if (flags.buttons) {
        Send(BuildButtonReport(profile));
    }
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        if (profile.buttons[entry].assignment == kKindMacro && flags.macro[entry]) {
            Send(BuildMacroReport(profile, static_cast<int>(entry + 1)));
        }
    }
}

// The outcome of a send is not acted on: the applied copy is taken either way, so a refused
// report goes out again only when its section changes or a full apply is requested.
void ApplyEngine::Send(const std::vector<std::uint8_t>& report) { sink_.SendReport(report); }

}  // namespace orvex
