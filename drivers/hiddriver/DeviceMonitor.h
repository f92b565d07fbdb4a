#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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
// messages (see hiddriver.h for how). Destroying it stops the thread and waits for it.
class DeviceMonitor {
public:
    // Looks for the device at once, on the caller's thread, and opens it for reading, so that
    // nothing the device sends from now on is missed. Its presence now is the starting point:
    // only changes from it are posted.
    DeviceMonitor(DeviceId device, MonitorTarget target);
    ~DeviceMonitor();
    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

    static constexpr std::chrono::milliseconds kEnumerationInterval{500};
    static constexpr int kReadTimeoutMs = 100;

private:
    void Run(hid_device_* reader, bool present);
    // Forwards status messages until a read fails (true: the device went away) or the monitor
    // stops (false).
    bool ForwardUntilRemoved(hid_device_* reader);
    void PostPresence(bool present) const;
    // Waits for interval or until the monitor stops; true when it stops.
    bool WaitOrStop(std::chrono::milliseconds interval);

    const DeviceId device_;
    const MonitorTarget target_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable stopRequested_;
    std::thread thread_;
};

}  // namespace orvex::hiddriver
