#include "FeatureDevice.h"

#include <hidapi.h>

#include <optional>
#include <string>

namespace orvex::hiddriver {

FeatureDevice::~FeatureDevice() { Close(); }

bool FeatureDevice::Open(DeviceId device) {
    const std::optional<std::string> path = FindDevicePath(device);
    const std::lock_guard lock(mutex_);
    CloseLocked();
    if (path) {
        handle_ = OpenDevicePath(*path);
    }
    return handle_ != nullptr;
}

void FeatureDevice::Close() {
    const std::lock_guard lock(mutex_);
    CloseLocked();
}

bool FeatureDevice::Send(std::span<const std::uint8_t> report) {
    const std::lock_guard lock(mutex_);
    if (handle_ == nullptr || report.empty()) {
        return false;
    }
    const int sent = hid_send_feature_report(handle_, report.data(), report.size());
    return sent >= 0 && static_cast<std::size_t>(sent) == report.size();
}

int FeatureDevice::Get(std::span<std::uint8_t> buffer) {
    const std::lock_guard lock(mutex_);
    if (handle_ == nullptr || buffer.empty()) {
        return 0;
    }
    const int read = hid_get_feature_report(handle_, buffer.data(), buffer.size());
    return read > 0 ? read : 0;
}

void FeatureDevice::CloseLocked() {
    if (handle_ != nullptr) {
        hid_close(handle_);
        handle_ = nullptr;
    }
}

}  // namespace orvex::hiddriver
