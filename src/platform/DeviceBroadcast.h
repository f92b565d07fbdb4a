#pragma once

#include <cstdint>
#include <string>

#include "platform/Message.h"
#include "platform/MessageRecords.h"

namespace orvex::platform {

// Event codes of the device-change message (537), its wParam.
inline constexpr WParam kDeviceNodesChanged = 0x0007;
inline constexpr WParam kDeviceArrival = 0x8000;
inline constexpr WParam kDeviceRemoveComplete = 0x8004;

// What a device-change message is about: its device type and, for a device interface, the
// interface's name.
struct DeviceBroadcast {
    static constexpr std::uint32_t kDeviceInterface = 5;

    std::uint32_t deviceType = kDeviceInterface;
    std::string name;
};

// Carries broadcasts beside the device-change messages that announce them (the key is the
// message's lParam).
using DeviceBroadcastMailbox = MessageRecords<LParam, DeviceBroadcast>;

}  // namespace orvex::platform
