#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "device/model/ProfileSession.h"

namespace orvex {

// The mouse's 4-byte status message: marker, kind, 16-bit little-endian value. The first two
// bytes read as a little-endian word form the code word (0xKK86).
struct StatusMessage {
    static constexpr std::uint8_t kMarker = 0x86;

    std::uint8_t marker = 0;
    std::uint8_t kind = 0;
    std::uint8_t valueLow = 0;
    std::uint8_t valueHigh = 0;

    // From the two words a driver library posts (wParam, lParam).
    [[nodiscard]] static StatusMessage FromWords(std::uint16_t codeWord, std::uint16_t value);
    // From the first four bytes of a Bluetooth notification; nothing when it is shorter.
    [[nodiscard]] static std::optional<StatusMessage> FromBytes(std::span<const std::uint8_t> data);

    [[nodiscard]] std::uint16_t CodeWord() const;
    [[nodiscard]] std::uint16_t Value() const;
};

static_assert(sizeof(StatusMessage) == 4);
static_assert(offsetof(StatusMessage, marker) == 0);
static_assert(offsetof(StatusMessage, kind) == 1);
static_assert(offsetof(StatusMessage, valueLow) == 2);
static_assert(offsetof(StatusMessage, valueHigh) == 3);

// What a status message asks for. The profile changes (stage, polling rate, lighting effect and
// the plain tail) go through FollowDeviceStatus; the page shows the rest.
struct DpiStageChanged {
    std::int32_t dpiStage = 0;  // 0-based, as ProfileRecord::dpiStage
    bool operator==(const DpiStageChanged&) const = default;
};
struct PollingRateChanged {
    // ProfileRecord::pollingRate: an index 0..3 from the cable and the receiver, the mouse's raw
    // value from Bluetooth.
    std::int32_t pollingRate = 0;
    bool operator==(const PollingRateChanged&) const = default;
};
struct LightModeChanged {
    std::int32_t lightMode = 0;
    bool operator==(const LightModeChanged&) const = default;
};
// The mouse changed something the page does not show: only the tail runs.
struct DeviceSettingsTouched {
    bool operator==(const DeviceSettingsTouched&) const = default;
};
struct BatteryStatus {
    static constexpr std::uint8_t kCharged = 2;
    static constexpr std::uint8_t kCharging = 3;
    std::uint8_t state = 0;
    std::uint8_t percent = 0;  // may exceed 100 in a malformed message
    bool operator==(const BatteryStatus&) const = default;
};
struct Acknowledgement {
    bool accepted = false;  // sets the transport's acknowledgement flag to this
    bool operator==(const Acknowledgement&) const = default;
};
// A data message that stands for a presence message of its channel.
struct PresenceChanged {
    bool attached = false;
    bool operator==(const PresenceChanged&) const = default;
};

using StatusAction = std::variant<DpiStageChanged, PollingRateChanged, LightModeChanged, DeviceSettingsTouched,
                                  BatteryStatus, Acknowledgement, PresenceChanged>;

// Decodes a data message of the wired or the receiver library. The presence word 0x7F00 with
// value 1 or 2 is an attach or a detach; other code words outside 0x1000..0x9000, a wrong marker,
// an unknown kind or a value out of its kind's range give nothing.
[[nodiscard]] std::optional<StatusAction> DecodeHidStatus(std::uint16_t codeWord, std::uint16_t value);

// Whether a later status message with the same code word makes this one superfluous to whoever
// has not handled it yet: true for every status message but an acknowledgement and a presence
// word (an attach or a detach), which count one by one and in their order. A battery status, a
// change made on the mouse or a malformed message only tells a value that the later one replaces.
[[nodiscard]] bool LaterStatusSupersedes(std::uint16_t codeWord, std::uint16_t value);

// Decodes a presence message of the wired or the receiver library: wParam 1 attached, 0
// detached; any other value gives nothing.
[[nodiscard]] std::optional<StatusAction> DecodeHidPresence(std::uintptr_t wParam);

// Decodes a status message notified over Bluetooth: as over the cable, except that the polling
// rate keeps the mouse's raw value and there are no presence words.
[[nodiscard]] std::optional<StatusAction> DecodeBluetoothStatus(const StatusMessage& message);

// How the battery display follows a battery status. Every mode but Charging stops the charging
// animation.
struct BatteryDisplay {
    enum class Mode {
        Charging,     // the charging animation
        Percent,      // the level in percent
        KeepPercent,  // the display keeps the level it shows
        Cleared,      // no level: the label empty (the cable has gone)
    };
    Mode mode = Mode::KeepPercent;
    int percent = 0;  // for Percent
    bool operator==(const BatteryDisplay&) const = default;
};

// From the cable or the receiver; wired tells whether the cable is attached (it charges the
// mouse). A level above 100 shows as 100.
[[nodiscard]] BatteryDisplay HidBatteryDisplay(const BatteryStatus& status, bool wired);
// From Bluetooth; a level above 100 keeps the level shown.
[[nodiscard]] BatteryDisplay BluetoothBatteryDisplay(const BatteryStatus& status);

// Runs the profile part of action on the session: the changed field, the applied copy and the
// save (ProfileSession::FollowDevice). True when it did; other actions leave the session alone.
bool FollowDeviceStatus(ProfileSession& session, const StatusAction& action);

}  // namespace orvex
