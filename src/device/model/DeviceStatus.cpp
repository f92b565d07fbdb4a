/*
 * Turns the mouse's 4-byte status messages, from the HID libraries' word pairs or from Bluetooth
 * bytes, into StatusAction values. It also maps battery statuses to what the battery display
 * shows, and applies the profile-changing actions to a ProfileSession. Both channels share one
 * decoder, Decode, which differs only in how it reports the polling rate. The HID entry points
 * first filter presence words and code words outside the status range.
 */
#include "device/model/DeviceStatus.h"

#include "device/model/Overloaded.h"

namespace orvex {
namespace {

// A HID code word that is not a status message: its value says attach or detach instead.
constexpr std::uint16_t kPresenceWord = 0x7F00;
constexpr std::uint16_t kPresenceAttached = 1;
constexpr std::uint16_t kPresenceDetached = 2;
// The whole code word is range-checked, not only its kind byte. For example, 0x8086 passes, while
// 0x7F00 is handled before this check.
constexpr std::uint16_t kLowestStatusWord = 0x1000;
constexpr std::uint16_t kHighestStatusWord = 0x9000;

constexpr std::uint8_t kKindDpiStage = 0x10;
constexpr std::uint8_t kKindPollingRate = 0x20;
constexpr std::uint8_t kKindBattery = 0x40;
constexpr std::uint8_t kKindAcknowledgement = 0x50;
constexpr std::uint8_t kKindQuiet = 0x60;
constexpr std::uint8_t kKindLightEffect = 0x70;
constexpr std::uint8_t kKindSettings = 0x80;

constexpr int kFullPercent = 100;

enum class Variant { Hid, Bluetooth };

constexpr bool InRange(std::uint16_t value, std::uint16_t first, std::uint16_t last) {
    return value >= first && value <= last;
}

// The polling-rate index of the mouse's value: 1 -> 1000 Hz, 2 -> 500 Hz, 4 -> 250 Hz, and
// 125 Hz for every other value.
std::int32_t PollingIndexOf(std::uint16_t value) {
    switch (value) {
        case 1: return 3;
        case 2: return 2;
        case 4: return 1;
        default: return 0;
    }
}

// The marker is checked before the kind. Every kind except battery and acknowledgement then checks
// its value range and gives nothing outside it.
std::optional<StatusAction> Decode(const StatusMessage& message, Variant variant) {
    if (message.marker != StatusMessage::kMarker) {
        return std::nullopt;
    }
    const std::uint16_t value = message.Value();
    // For a battery status, the low byte is the state and the high byte the percent. An
    // acknowledgement counts as accepted only when its low byte is 0.
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    const auto high = static_cast<std::uint8_t>(value >> 8);
    switch (message.kind) {
        case kKindDpiStage:
            if (InRange(value, 1, 8)) {
                // The mouse counts stages from 1: a value of 3 becomes dpiStage 2.
                return DpiStageChanged{value - 1};
            }
            return std::nullopt;
        case kKindPollingRate:
            if (InRange(value, 1, 8)) {
                // Both channels accept values 1..8. For example, value 2 gives index 2 from HID
                // and stays 2 from Bluetooth, while value 3 gives index 0 from HID.
                return PollingRateChanged{variant == Variant::Hid ? PollingIndexOf(value) : value};
            }
            return std::nullopt;
        case kKindBattery:
            return BatteryStatus{low, high};
        case kKindAcknowledgement:
            return Acknowledgement{low == 0};
        case kKindLightEffect:
            // Only bits 4..7 carry the effect: 0x0035 gives lightMode 3.
            return LightModeChanged{(value >> 4) & 0x0F};
        case kKindSettings:
            if (InRange(value, 1, 5)) {
                return DeviceSettingsTouched{};
            }
            return std::nullopt;
        case kKindQuiet:  // nothing to store or show
        default:
            return std::nullopt;
    }
}

}  // namespace

// The code word's low byte is the marker and its high byte the kind. For example, 0x2086 gives
// marker 0x86 and kind 0x20. CodeWord reverses this.
StatusMessage StatusMessage::FromWords(std::uint16_t codeWord, std::uint16_t value) {
    return {static_cast<std::uint8_t>(codeWord & 0xFF), static_cast<std::uint8_t>(codeWord >> 8),
            static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

std::optional<StatusMessage> StatusMessage::FromBytes(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof(StatusMessage)) {
        return std::nullopt;
    }
    // Bytes after the fourth are ignored.
    return StatusMessage{data[0], data[1], data[2], data[3]};
}

std::uint16_t StatusMessage::CodeWord() const { return static_cast<std::uint16_t>(marker | kind << 8); }

std::uint16_t StatusMessage::Value() const { return static_cast<std::uint16_t>(valueLow | valueHigh << 8); }

std::optional<StatusAction> DecodeHidStatus(std::uint16_t codeWord, std::uint16_t value) {
    if (codeWord == kPresenceWord) {
        if (value == kPresenceAttached || value == kPresenceDetached) {
            return PresenceChanged{value == kPresenceAttached};
        }
        return std::nullopt;
    }
    if (!InRange(codeWord, kLowestStatusWord, kHighestStatusWord)) {
        return std::nullopt;
    }
    return Decode(StatusMessage::FromWords(codeWord, value), Variant::Hid);
}

bool LaterStatusSupersedes(std::uint16_t codeWord, std::uint16_t value) {
    const std::optional<StatusAction> action = DecodeHidStatus(codeWord, value);
    // A message that decodes to nothing also counts as superseded.
    const bool countsOneByOne = action && (std::holds_alternative<Acknowledgement>(*action) ||
                                           std::holds_alternative<PresenceChanged>(*action));
    return !countsOneByOne;
}

std::optional<StatusAction> DecodeHidPresence(std::uintptr_t wParam) {
    switch (wParam) {
        case 0: return PresenceChanged{false};
        case 1: return PresenceChanged{true};
        default: return std::nullopt;
    }
}

std::optional<StatusAction> DecodeBluetoothStatus(const StatusMessage& message) {
    return Decode(message, Variant::Bluetooth);
}

BatteryDisplay HidBatteryDisplay(const BatteryStatus& status, bool wired) {
    using Mode = BatteryDisplay::Mode;
    if (wired) {
        // With the cable attached, any state other than charged shows the charging animation,
        // whatever percent the message carries.
        return status.state == BatteryStatus::kCharged ? BatteryDisplay{Mode::Percent, kFullPercent}
                                                       : BatteryDisplay{Mode::Charging, 0};
    }
    if (status.state == BatteryStatus::kCharging) {
        return {Mode::Charging, 0};
    }
    // An unwired level of 120 shows as 100.
    return {Mode::Percent, status.percent <= kFullPercent ? status.percent : kFullPercent};
}

BatteryDisplay BluetoothBatteryDisplay(const BatteryStatus& status) {
    using Mode = BatteryDisplay::Mode;
    switch (status.state) {
        case BatteryStatus::kCharged: return {Mode::Percent, kFullPercent};
        case BatteryStatus::kCharging: return {Mode::Charging, 0};
        default:
            // A level above 100 keeps whatever level the display already shows, instead of
            // clamping it to 100.
            return status.percent <= kFullPercent ? BatteryDisplay{Mode::Percent, status.percent}
                                                  : BatteryDisplay{Mode::KeepPercent, 0};
    }
}

bool FollowDeviceStatus(ProfileSession& session, const StatusAction& action) {
    // Each profile action hands FollowDevice a lambda that writes its one field.
    // DeviceSettingsTouched passes a lambda that writes nothing, so only the rest of FollowDevice
    // runs. The generic lambda catches battery, acknowledgement and presence actions, which leave
    // the session alone and give false.
    return std::visit(
        Overloaded{
            [&](const DpiStageChanged& change) {
                return session.FollowDevice([&](ProfileRecord& profile) { profile.dpiStage = change.dpiStage; });
            },
            [&](const PollingRateChanged& change) {
                return session.FollowDevice(
                    [&](ProfileRecord& profile) { profile.pollingRate = change.pollingRate; });
            },
            [&](const LightModeChanged& change) {
                return session.FollowDevice([&](ProfileRecord& profile) { profile.lightMode = change.lightMode; });
            },
            [&](const DeviceSettingsTouched&) { return session.FollowDevice([](ProfileRecord&) {}); },
            [](const auto&) { return false; },
        },
        action);
}

}  // namespace orvex
