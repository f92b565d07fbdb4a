#pragma once

#include <hidapi.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orvex::hiddriver {

struct DeviceId {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// The hidraw path of the device's interface that carries reports and status messages: the one
// with a vendor-defined usage page, or else the first interface listed. Nothing when absent.
std::optional<std::string> FindDevicePath(DeviceId device);

// Opens the device at path; null when it cannot be opened.
hid_device* OpenDevicePath(const std::string& path);

}  // namespace orvex::hiddriver
