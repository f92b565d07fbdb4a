#include "DeviceLookup.h"

#include <hidapi.h>

#include "HidapiLock.h"

namespace orvex::hiddriver {
namespace {
constexpr unsigned short kFirstVendorUsagePage = 0xFF00;
}

std::optional<std::string> FindDevicePath(DeviceId device) {
    const HidapiLock lock;
    hid_device_info* const list = hid_enumerate(device.vendorId, device.productId);
    const hid_device_info* chosen = list;
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        if (info->usage_page >= kFirstVendorUsagePage) {
            chosen = info;
            break;
        }
    }
    std::optional<std::string> path;
    if (chosen != nullptr && chosen->path != nullptr) {
        path = chosen->path;
    }
    hid_free_enumeration(list);
    return path;
}

hid_device* OpenDevicePath(const std::string& path) {
    const HidapiLock lock;
    return hid_open_path(path.c_str());
}

}  // namespace orvex::hiddriver
