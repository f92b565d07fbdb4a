#pragma once

#include <cstdint>
#include <mutex>
#include <span>

#include "DeviceLookup.h"

struct hid_device_;

namespace orvex::hiddriver {

// The handle reports are sent through. Every call may come from any thread.
class FeatureDevice {
public:
    FeatureDevice() = default;
    ~FeatureDevice();
    FeatureDevice(const FeatureDevice&) = delete;
    FeatureDevice& operator=(const FeatureDevice&) = delete;

    // Opens device afresh; true when it is present and open.
    bool Open(DeviceId device);
    void Close();
    // True when every byte of report went out.
    bool Send(std::span<const std::uint8_t> report);
    // Reads the feature report whose id is buffer[0]; the bytes read, 0 on failure.
    int Get(std::span<std::uint8_t> buffer);

private:
    void CloseLocked();

    std::mutex mutex_;
    hid_device_* handle_ = nullptr;
};

}  // namespace orvex::hiddriver
