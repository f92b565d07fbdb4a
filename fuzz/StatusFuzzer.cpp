// The mouse's status messages: as the driver libraries post them (two 16-bit words) and as a
// Bluetooth notification delivers them (any number of bytes), decoded and followed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "FuzzSupport.h"
#include "device/model/DeviceStatus.h"
#include "device/model/ProfileRecord.h"
#include "device/model/ProfileSession.h"

namespace {

using namespace orvex;

void Follow(const std::optional<StatusAction>& action, bool bluetooth) {
    if (!action) {
        return;
    }
    if (const auto* battery = std::get_if<BatteryStatus>(&*action)) {
        const BatteryDisplay display = bluetooth ? BluetoothBatteryDisplay(*battery) : HidBatteryDisplay(*battery, true);
        fuzz::Require(display.percent >= 0 && display.percent <= 100);
    }
    static ProfileRecord profile = [] {
        ProfileRecord record;
        ApplyDefaults(record);
        return record;
    }();
    static ProfileSession session([] {});
    session.Lock().SelectCurrent(&profile);
    FollowDeviceStatus(session, *action);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= 4) {
        const auto word = [&bytes](std::size_t at) {
            return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        };
        Follow(DecodeHidStatus(word(0), word(2)), false);
    }
    if (const auto message = StatusMessage::FromBytes(bytes)) {
        Follow(DecodeBluetoothStatus(*message), true);
    }
    return 0;
}
