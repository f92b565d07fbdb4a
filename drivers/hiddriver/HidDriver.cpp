// The seven entry points of the driver library; everything else stays hidden inside it.

#include <hidapi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <span>

#include "DeviceEvents.h"
#include "DeviceLookup.h"
#include "DeviceMonitor.h"
#include "FeatureDevice.h"
#include "HidapiLock.h"
#include "hiddriver.h"

namespace orvex::hiddriver {
namespace {

// This copy of the library's state. Destroyed when the library is unloaded, which stops a
// monitor still running and closes the device.
struct Driver {
    std::atomic<DeviceId> device{};
    FeatureDevice feature;
    std::mutex monitorMutex;
    std::unique_ptr<DeviceMonitor> monitor;
};

Driver& State() {
    static Driver driver;
    return driver;
}

void StopMonitor(Driver& driver) {
    std::unique_ptr<DeviceMonitor> stopped;
    {
        const std::lock_guard lock(driver.monitorMutex);
        stopped = std::move(driver.monitor);
    }
    stopped.reset();
}

}  // namespace
}  // namespace orvex::hiddriver

using orvex::hiddriver::DeviceMonitor;
using orvex::hiddriver::HidapiLock;
using orvex::hiddriver::MonitorTarget;
using orvex::hiddriver::State;
using orvex::hiddriver::StopMonitor;

extern "C" {

void Set_VIDPID(uint32_t vendorId, uint32_t productId) {
    State().device = {static_cast<std::uint16_t>(vendorId), static_cast<std::uint16_t>(productId)};
}

void Open_DevMonitor(const HidDriverWindow* window, uint32_t dataMessage, uint32_t presenceMessage) {
    auto& driver = State();
    StopMonitor(driver);
    if (window == nullptr || window->post == nullptr) {
        return;
    }
    {
        const HidapiLock lock;
        hid_init();
    }
    auto monitor = std::make_unique<DeviceMonitor>(driver.device, MonitorTarget{*window, dataMessage, presenceMessage},
                                                  orvex::hiddriver::OpenSystemDeviceEvents());
    const std::lock_guard lock(driver.monitorMutex);
    driver.monitor = std::move(monitor);
}

int Open_FeatureDevice(void) {
    auto& driver = State();
    return driver.feature.Open(driver.device) ? 1 : 0;
}

void Close_FeatureDevice(void) { State().feature.Close(); }

void Close_DevMonitor(void) { StopMonitor(State()); }

int SetFeature(const uint8_t* report, uint32_t length) {
    if (report == nullptr) {
        return 0;
    }
    return State().feature.Send(std::span(report, length)) ? 1 : 0;
}

int GetFeature(uint8_t* buffer, uint32_t length) {
    if (buffer == nullptr) {
        return 0;
    }
    return State().feature.Get(std::span(buffer, length));
}

}  // extern "C"
