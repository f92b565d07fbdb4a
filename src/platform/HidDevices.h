#pragma once

#include <cstdint>
#include <optional>

namespace orvex::platform {

// Whether the system lists a HID device with this vendor and product now; nothing when the HID
// enumeration cannot be started.
std::optional<bool> HidDeviceListed(std::uint16_t vendorId, std::uint16_t productId);

}  // namespace orvex::platform
