#include "device/model/ApplyEngine.h"

#include <utility>

namespace orvex {

ApplyEngine::ApplyEngine(ProfileSession& session, ReportSink& sink, ApplyUi& ui, std::function<bool()> deviceAsleep)
    : session_(session), sink_(sink), ui_(ui), deviceAsleep_(std::move(deviceAsleep)) {}

void ApplyEngine::ApplyChanges() {
    if (deviceAsleep_()) {
        return;
    }
    ui_.StopReceiverWatchdog();
    ui_.ShowApplyRing(true);

    const std::optional<Plan> plan = BeginApply();
    Shortfall shortfall;
    if (plan) {
        shortfall = SendSections(*plan);
    }
    ui_.StartReceiverWatchdog(kReceiverWatchdogInterval);
    if (plan) {
        FinishApply(shortfall);
        session_.RequestSaveStore();
        ui_.ShowNotConfirmed(shortfall.unconfirmed);
    }
    ui_.ShowApplyRing(false);
}

std::optional<ApplyEngine::Plan> ApplyEngine::BeginApply() {
    ProfileSession::Access access = session_.Lock();
    if (access.Current() == nullptr) {
        return std::nullopt;
    }
    access.BeginApply();
    const ProfileRecord& sending = access.Sending();
    Plan plan;
    plan.fullApply = access.FullApplyPending();
    if (plan.fullApply) {
        plan.flags = SectionFlags::All();
    } else {
        plan.flags = DetectChanges(sending, access.Applied());
        plan.flags |= access.ResendSections();
    }
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        plan.flags.macro[entry] = plan.flags.macro[entry] && sending.buttons[entry].assignment == kKindMacro;
    }
    access.SetFullApplyPending(false);
    return plan;
}

ApplyEngine::Shortfall ApplyEngine::SendSections(const Plan& plan) {
    const SectionFlags& flags = plan.flags;
    Shortfall shortfall;
    SectionFlags& resend = shortfall.resend;
    if (plan.fullApply) {
        Send([](const ProfileRecord&) { return BuildFullResendReport(); }, shortfall.fullApply, shortfall);
    }
    if (flags.dpi) {
        Send(BuildDpiReport, resend.dpi, shortfall);
    }
    if (flags.lighting) {
        Send(BuildLightingReport, resend.lighting, shortfall);
    }
    if (flags.polling) {
        Send(BuildPollingRateReport, resend.polling, shortfall);
    }
    if (flags.buttons) {
        Send(BuildButtonReport, resend.buttons, shortfall);
    }
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        if (flags.macro[entry]) {
            const int button = static_cast<int>(entry + 1);
            Send([button](const ProfileRecord& profile) { return BuildMacroReport(profile, button); },
                 resend.macro[entry], shortfall);
        }
    }
    return shortfall;
}

// A report that differs when built again after its send was changed by the mouse during the
// send: the mouse may have taken the change before or after the report, so the report goes
// again with it.
void ApplyEngine::Send(const ReportBuilder& build, bool& resend, Shortfall& shortfall) {
    Report report = Build(build);
    for (int send = 1;; ++send) {
        const ReportDelivery delivery = sink_.SendReport(report);
        if (delivery != ReportDelivery::Confirmed) {
            resend = true;
            shortfall.unconfirmed = shortfall.unconfirmed || delivery == ReportDelivery::Unconfirmed;
            return;
        }
        Report again = Build(build);
        if (again == report) {
            return;
        }
        if (send == kMostSendsOfAReport) {
            resend = true;
            shortfall.unconfirmed = true;
            return;
        }
        report = std::move(again);
    }
}

Report ApplyEngine::Build(const ReportBuilder& build) {
    const ProfileSession::Access access = session_.Lock();
    return build(access.Sending());
}

// The record sent from (what was sent, with the mouse's own changes, not the profile as it is
// now) becomes the applied copy; the sections the mouse does not have replace the resend
// sections, which this apply has sent.
void ApplyEngine::FinishApply(const Shortfall& shortfall) {
    ProfileSession::Access access = session_.Lock();
    access.FinishApply();
    access.SetResendSections(shortfall.resend);
    access.SetLastApplyUnconfirmed(shortfall.unconfirmed);
    if (shortfall.fullApply) {
        access.SetFullApplyPending(true);
    }
}

}  // namespace orvex
