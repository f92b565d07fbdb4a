#pragma once

#include <cstdint>
#include <optional>

namespace orvex::platform {

// Whether the system lists a HID device with this vendor and product now; nothing when the HID
// enumeration cannot be started.
std::optional<bool> HidDeviceListed(std::uint16_t vendorId, std::uint16_t productId);

// What the system shows of a HID device to this program.
enum class HidAccess {
    NotListed,  // no device with the vendor and product is listed
    Opens,      // listed, and a node of it opens for reading and writing
    Refused,    // listed, but none of its nodes opens (they belong to another user, or are held)
};

// Lists the HID devices with this vendor and product and tries to open each of their nodes
// (closing them again at once); nothing when the HID enumeration cannot be started.
std::optional<HidAccess> HidDeviceAccess(std::uint16_t vendorId, std::uint16_t productId);

}  // namespace orvex::platform
