#pragma once

#include <filesystem>
#include <memory>

namespace orvex::hiddriver {

// The system's device events: Descriptor() becomes readable when a HID device may have come or
// gone. The monitor waits on it instead of enumerating on a timer.
class DeviceEvents {
public:
    virtual ~DeviceEvents() = default;
    [[nodiscard]] virtual int Descriptor() const = 0;
    // Takes in what made the descriptor readable.
    virtual void Drain() = 0;
};

// Where udev's daemon listens while it runs.
inline constexpr const char* kUdevControlSocket = "/run/udev/control";

// udev's monitor for the hidraw subsystem, which reports a device once its permissions are set.
// Nothing where no udev daemon answers at udevControl (containers, CI): a monitor would be made
// there but never report, so the caller enumerates on a timer instead.
std::unique_ptr<DeviceEvents> OpenUdevHidrawEvents(const std::filesystem::path& udevControl = kUdevControlSocket);

// The events a driver follows its device by: udev's, except for the virtual mouse (ORVEX_SIM set,
// behind the test hidapi), whose channels come and go without the system knowing.
std::unique_ptr<DeviceEvents> OpenSystemDeviceEvents();

}  // namespace orvex::hiddriver
