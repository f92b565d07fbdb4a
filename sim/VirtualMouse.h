#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "sim/Channel.h"
#include "sim/ExpectedSettings.h"
#include "sim/MacroChunkAssembler.h"
#include "sim/MouseSettings.h"
#include "sim/MouseStatus.h"

namespace orvex::sim {

enum class BatteryState : std::uint8_t { Discharging = 1, Charged = 2, Charging = 3 };

// The mouse as a protocol peer, without threads or clocks: reports go in per channel, status
// messages come out per channel, and whoever drives it decides when time passes.
//
// Reports: the wired and receiver channels take the six reports as feature reports, the macro
// report in its three chunks; Bluetooth takes whole reports. A report is checked (length,
// checksum, content) and only a good one changes the settings. Over the receiver every report,
// and every macro once its third chunk is in, is acknowledged with status 0x50: value 0 when
// accepted, the ReportError otherwise; a refused chunk is acknowledged at once.
//
// Status messages of the mouse itself (battery, changes made with its buttons) go over the
// cable when it is in, otherwise over the receiver, otherwise over Bluetooth. The cable
// charges the mouse. A silent mouse (out of range, asleep) neither hears nor sends anything
// over the radio channels; the cable still works.
class VirtualMouse {
public:
    VirtualMouse();

    void Plug(Channel channel);
    void Unplug(Channel channel);
    [[nodiscard]] bool IsPlugged(Channel channel) const;
    void SetSilent(bool silent);
    // Goes silent as the next report comes over a radio channel: that report is lost already,
    // as a mouse that leaves the receiver's range just as a send starts.
    void SilenceAtNextRadioReport();

    // A feature report (wired, receiver) or a GATT write (Bluetooth) reaching the mouse.
    void ReceiveReport(Channel channel, std::span<const std::uint8_t> report);

    // Changes made with the mouse's own buttons; false for a value the mouse does not have.
    bool SelectDpiStage(int stage);       // 1..8
    bool SelectPollingRate(int hertz);    // 1000, 500, 250, 125
    bool SelectLightEffect(int effect);   // 0..15

    void SetCharging(bool charging);
    bool SetBatteryPercent(int percent);  // 0..100; sends a battery status
    // The periodic battery status; while charging the level first rises by one percent.
    void BatteryTick();

    // The status messages sent over channel since the last call, oldest first.
    std::vector<MouseStatus> TakeStatus(Channel channel);

    [[nodiscard]] const MouseSettings& Settings() const { return settings_; }
    [[nodiscard]] std::vector<std::string> DifferencesFrom(const ProfileRecord& profile) const;
    [[nodiscard]] BatteryState Battery() const;
    [[nodiscard]] int BatteryPercent() const { return batteryPercent_; }

private:
    [[nodiscard]] bool Hears(Channel channel) const;
    [[nodiscard]] std::optional<Channel> StatusChannel() const;
    void Send(MouseStatus status);
    void SendBattery();
    // What the report came to; nothing for a macro chunk taken while its report is unfinished.
    std::optional<ReportError> Receive(Channel channel, std::span<const std::uint8_t> report);
    MacroChunkAssembler& ChunksOf(Channel channel);

    MouseSettings settings_;
    std::array<bool, kChannelCount> plugged_{};
    std::array<std::vector<MouseStatus>, kChannelCount> outbox_{};
    MacroChunkAssembler wiredChunks_{kMacroChunkTag};
    MacroChunkAssembler receiverChunks_{kReceiverLastChunkTag};
    bool silent_ = false;
    bool silentAtNextRadioReport_ = false;
    bool charging_ = false;
    int batteryPercent_ = 80;
};

}  // namespace orvex::sim
