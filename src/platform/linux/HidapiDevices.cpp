/*
 * Probes through hidapi whether a HID device with the given vendor and product IDs is enumerated,
 * and whether this process can open it. Each probe runs under the shared hidapi lock, and a failed
 * hid_init gives no answer.
 */
#include <hidapi.h>

#include "drivers/hiddriver/HidapiLock.h"
#include "platform/HidDevices.h"

namespace orvex::platform {

// hidapi keeps global state in enumeration and opening; the driver libraries in the same process
// take the same lock around theirs.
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

std::optional<HidAccess> HidDeviceAccess(std::uint16_t vendorId, std::uint16_t productId) {
    const hiddriver::HidapiLock lock;
    if (hid_init() != 0) {
        return std::nullopt;
    }
    hid_device_info* devices = hid_enumerate(vendorId, productId);
    // Refused until one enumerated interface opens; the loop stops at the first that does and
    // closes it at once, so the probe keeps no device open.
    HidAccess access = devices != nullptr ? HidAccess::Refused : HidAccess::NotListed;
    for (const hid_device_info* device = devices; device != nullptr && access != HidAccess::Opens;
         device = device->next) {
        if (hid_device* opened = hid_open_path(device->path)) {
            hid_close(opened);
            access = HidAccess::Opens;
        }
    }
    hid_free_enumeration(devices);
    return access;
}

}  // namespace orvex::platform
