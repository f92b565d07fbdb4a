/*
 * Implements the VirtualMouse protocol peer. Reports enter through ReceiveReport; macro chunks on
 * the cable and receiver go through a per-channel MacroChunkAssembler before ApplyReport checks
 * and stores the whole report, and only the receiver queues acknowledgements. Changes made with
 * the mouse's buttons and battery events go through Send, which queues each status in the outbox
 * of the first hearing channel in kChannels order until TakeStatus drains it. Plug state, the two
 * silence flags and the charging flag together decide which channels hear and where statuses go.
 */
#include "sim/VirtualMouse.h"

#include <utility>

namespace orvex::sim {
namespace {

// Channel values index plugged_ and outbox_ directly, so each must be below kChannelCount.
constexpr std::size_t Index(Channel channel) { return static_cast<std::size_t>(channel); }

constexpr int kMaxLightEffect = 15;
constexpr int kFullBattery = 100;

// Maps a rate to the mouse's polling code: 250 gives 4. Any other rate, such as 300, gives
// nothing, so SelectPollingRate refuses it.
std::optional<std::uint8_t> PollingCodeOf(int hertz) {
    switch (hertz) {
        case 1000: return 1;
        case 500: return 2;
        case 250: return 4;
        case 125: return 8;
        default: return std::nullopt;
    }
}

}  // namespace

VirtualMouse::VirtualMouse() : settings_(FactorySettings()) {}

void VirtualMouse::Plug(Channel channel) {
    // Plugging twice does nothing, so no second battery status is sent.
    if (IsPlugged(channel)) {
        return;
    }
    plugged_[Index(channel)] = true;
    if (channel == Channel::Wired) {
        charging_ = true;
    }
    // Sent after plugged_ is set, so the new channel carries the status if it now ranks first
    // among the hearing channels.
    SendBattery();
}

void VirtualMouse::Unplug(Channel channel) {
    if (!IsPlugged(channel)) {
        return;
    }
    plugged_[Index(channel)] = false;
    // Statuses the host never took are dropped, and a half-sent macro is forgotten, so the next
    // plug starts a fresh chunk sequence. Bluetooth has no assembler because it takes whole
    // reports.
    outbox_[Index(channel)].clear();
    if (channel != Channel::Bluetooth) {
        ChunksOf(channel).Reset();
    }
    // Unplugging the cable stops charging. The battery status is sent after plugged_ is cleared,
    // so it goes to the next hearing channel, if there is one.
    if (channel == Channel::Wired) {
        charging_ = false;
        SendBattery();
    }
}

bool VirtualMouse::IsPlugged(Channel channel) const { return plugged_[Index(channel)]; }

void VirtualMouse::SetSilent(bool silent) {
    silent_ = silent;
    // Setting silence directly cancels a pending SilenceAtNextRadioReport.
    silentAtNextRadioReport_ = false;
}

void VirtualMouse::SilenceAtNextRadioReport() { silentAtNextRadioReport_ = true; }

void VirtualMouse::ReceiveReport(Channel channel, std::span<const std::uint8_t> report) {
    // The pending silence takes effect before Hears is asked, so the radio report that triggers it
    // is lost as well.
    if (silentAtNextRadioReport_ && IsRadio(channel)) {
        SetSilent(true);
    }
    if (!Hears(channel)) {
        return;
    }
    const std::optional<ReportError> outcome = Receive(channel, report);
    // outcome is empty while a macro waits for more chunks, so nothing is acknowledged then.
    // Acknowledgements go straight into the receiver's outbox rather than through Send, so they
    // stay on the receiver even when the cable is in.
    if (outcome && channel == Channel::Receiver) {
        outbox_[Index(channel)].push_back({kStatusAcknowledge, static_cast<std::uint16_t>(*outcome)});
    }
}

std::optional<ReportError> VirtualMouse::Receive(Channel channel, std::span<const std::uint8_t> report) {
    const bool chunked = channel != Channel::Bluetooth && IsCommand(report, MouseCommand::Macro);
    if (!chunked) {
        return ApplyReport(settings_, report);
    }
    // When Add yields a full report, it is checked like any other report. An error without a
    // report is passed on. Neither means more chunks are awaited.
    MacroChunkAssembler::Outcome outcome = ChunksOf(channel).Add(report);
    if (outcome.report) {
        return ApplyReport(settings_, *outcome.report);
    }
    if (outcome.error != ReportError::None) {
        return outcome.error;
    }
    return std::nullopt;
}

bool VirtualMouse::SelectDpiStage(int stage) {
    // Stages are 1-based, from 1 to kDpiStageCount; 0 is refused.
    if (stage < 1 || stage > static_cast<int>(kDpiStageCount)) {
        return false;
    }
    settings_.dpi.currentStage = static_cast<std::uint8_t>(stage);
    Send({kStatusDpiStage, static_cast<std::uint16_t>(stage)});
    return true;
}

bool VirtualMouse::SelectPollingRate(int hertz) {
    const std::optional<std::uint8_t> code = PollingCodeOf(hertz);
    if (!code) {
        return false;
    }
    settings_.pollingCode = *code;
    Send({kStatusPollingRate, *code});
    return true;
}

bool VirtualMouse::SelectLightEffect(int effect) {
    if (effect < 0 || effect > kMaxLightEffect) {
        return false;
    }
    settings_.lighting.effect = static_cast<std::uint8_t>(effect);
    // The effect travels in the high nibble: effect 3 is sent as 0x30.
    Send({kStatusLightEffect, static_cast<std::uint16_t>(effect << 4)});
    return true;
}

void VirtualMouse::SetCharging(bool charging) {
    charging_ = charging;
    SendBattery();
}

bool VirtualMouse::SetBatteryPercent(int percent) {
    if (percent < 0 || percent > kFullBattery) {
        return false;
    }
    batteryPercent_ = percent;
    SendBattery();
    return true;
}

void VirtualMouse::BatteryTick() {
    // The level rises only while charging and below 100. A tick at 100 still reports the level,
    // and Battery then gives Charged.
    if (charging_ && batteryPercent_ < kFullBattery) {
        ++batteryPercent_;
    }
    SendBattery();
}

std::vector<MouseStatus> VirtualMouse::TakeStatus(Channel channel) {
    // Hands back the queue and leaves it empty, so each status is taken only once.
    return std::exchange(outbox_[Index(channel)], {});
}

std::vector<std::string> VirtualMouse::DifferencesFrom(const ProfileRecord& profile) const {
    return DescribeDifferences(settings_, SettingsOfProfile(profile));
}

BatteryState VirtualMouse::Battery() const {
    if (!charging_) {
        return BatteryState::Discharging;
    }
    return batteryPercent_ >= kFullBattery ? BatteryState::Charged : BatteryState::Charging;
}

// The cable is heard even while silent. A channel for which IsRadio holds is heard only when it is
// plugged and the mouse is not silent.
bool VirtualMouse::Hears(Channel channel) const { return IsPlugged(channel) && !(silent_ && IsRadio(channel)); }

// Returns nothing when no channel hears; Send then drops the status.
std::optional<Channel> VirtualMouse::StatusChannel() const {
    for (Channel channel : kChannels) {
        if (Hears(channel)) {
            return channel;
        }
    }
    return std::nullopt;
}

void VirtualMouse::Send(MouseStatus status) {
    if (const std::optional<Channel> channel = StatusChannel()) {
        outbox_[Index(*channel)].push_back(status);
    }
}

void VirtualMouse::SendBattery() {
    const auto state = static_cast<std::uint16_t>(Battery());
    // The low byte holds the BatteryState and the high byte the percentage: charging at 80 gives 3
    // | (80 << 8) = 0x5003.
    Send({kStatusBattery, static_cast<std::uint16_t>(state | (batteryPercent_ << 8))});
}

MacroChunkAssembler& VirtualMouse::ChunksOf(Channel channel) {
    // Every channel but Wired maps to the receiver's assembler. Receive and Unplug call this only
    // for channels other than Bluetooth.
    return channel == Channel::Wired ? wiredChunks_ : receiverChunks_;
}

}  // namespace orvex::sim
