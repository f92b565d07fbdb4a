#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "DeviceEvents.h"
#include "DeviceLookup.h"
#include "hiddriver.h"

struct hid_device_;

namespace orvex::hiddriver {

// What the monitor thread posts, and where.
struct MonitorTarget {
    HidDriverWindow window{};
    std::uint32_t dataMessage = 0;
    std::uint32_t presenceMessage = 0;
};

// A thread that follows the arrival and removal of one device and forwards its status
// messages (see hiddriver.h for how). It sleeps until something happens: a status message, the
// device going away, a device event, or the enumeration timer where there are no device events.
// Destroying it stops the thread and waits for it.
class DeviceMonitor {
public:
    // Looks for the device at once, on the caller's thread, and opens it for reading, so that
    // nothing the device sends from now on is missed. Its presence now is the starting point:
    // only changes from it are posted. Without events the device is looked for on a timer.
    DeviceMonitor(DeviceId device, MonitorTarget target, std::unique_ptr<DeviceEvents> events);
    ~DeviceMonitor();
    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

    static constexpr std::chrono::milliseconds kEnumerationInterval{500};

private:
    void Run(hid_device_* reader, bool present);
    // Forwards status messages until a read fails or the monitor stops.
    void ForwardUntilReadFails(hid_device_* reader);
    void PostPresence(bool present) const;
    // Waits for a device event, or one enumeration interval without events, or the stop.
    void WaitForDeviceChange();

    const DeviceId device_;
    const MonitorTarget target_;
    const std::unique_ptr<DeviceEvents> events_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace orvex::hiddriver
