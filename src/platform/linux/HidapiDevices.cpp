#include <hidapi.h>

#include "drivers/hiddriver/HidapiLock.h"
#include "platform/HidDevices.h"

namespace orvex::platform {

// hidapi keeps global state in enumeration; the driver libraries in the same process take the
// same lock around theirs.
std::optional<bool> HidDeviceListed(std::uint16_t vendorId, std::uint16_t productId) {
    const hiddriver::HidapiLock lock;
    if (hid_init() != 0) {
        return std::nullopt;
    }
    hid_device_info* devices = hid_enumerate(vendorId, productId);
    const bool listed = devices != nullptr;
    hid_free_enumeration(devices);
    return listed;
}

}  // namespace orvex::platform
