#include "DeviceEvents.h"

#include <libudev.h>

#include <cstdlib>
#include <system_error>

namespace orvex::hiddriver {
namespace {

class UdevHidrawEvents final : public DeviceEvents {
public:
    UdevHidrawEvents(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
    ~UdevHidrawEvents() override {
        udev_monitor_unref(monitor_);
        udev_unref(context_);
    }
    UdevHidrawEvents(const UdevHidrawEvents&) = delete;
    UdevHidrawEvents& operator=(const UdevHidrawEvents&) = delete;

    [[nodiscard]] int Descriptor() const override { return udev_monitor_get_fd(monitor_); }

    // The monitor's socket does not block: this ends once every queued event is taken.
    void Drain() override {
        while (udev_device* const device = udev_monitor_receive_device(monitor_)) {
            udev_device_unref(device);
        }
    }

private:
    udev* const context_;
    udev_monitor* const monitor_;
};

}  // namespace

std::unique_ptr<DeviceEvents> OpenUdevHidrawEvents(const std::filesystem::path& udevControl) {
    std::error_code error;
    if (!std::filesystem::exists(udevControl, error)) {
        return nullptr;
    }
    udev* const context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    // "udev" rather than "kernel": events after the daemon has applied its rules.
    udev_monitor* const monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevHidrawEvents>(context, monitor);
}

std::unique_ptr<DeviceEvents> OpenSystemDeviceEvents() {
    const char* const simulated = std::getenv("ORVEX_SIM");
    if (simulated != nullptr && *simulated != '\0') {
        return nullptr;
    }
    return OpenUdevHidrawEvents();
}

}  // namespace orvex::hiddriver
