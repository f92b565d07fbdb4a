#include "DeviceMonitor.h"

#include <hidapi.h>

#include <array>
#include <optional>
#include <string>

namespace orvex::hiddriver {
namespace {

constexpr std::uint8_t kStatusReportId = 0x86;
constexpr std::size_t kStatusLength = 4;
constexpr std::size_t kLargestInputReport = 64;

}  // namespace

DeviceMonitor::DeviceMonitor(DeviceId device, MonitorTarget target) : device_(device), target_(target) {
    const std::optional<std::string> path = FindDevicePath(device_);
    hid_device* const reader = path ? OpenDevicePath(*path) : nullptr;
    thread_ = std::thread([this, reader, present = path.has_value()] { Run(reader, present); });
}

DeviceMonitor::~DeviceMonitor() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopRequested_.notify_all();
    thread_.join();
}

void DeviceMonitor::Run(hid_device* reader, bool present) {
    for (;;) {
        if (reader != nullptr) {
            const bool removed = ForwardUntilRemoved(reader);
            hid_close(reader);
            if (removed) {
                present = false;
                PostPresence(false);
            }
        }
        if (WaitOrStop(kEnumerationInterval)) {
            return;
        }
        const std::optional<std::string> path = FindDevicePath(device_);
        if (path.has_value() != present) {
            present = path.has_value();
            PostPresence(present);
        }
        reader = path ? OpenDevicePath(*path) : nullptr;
    }
}

bool DeviceMonitor::ForwardUntilRemoved(hid_device* reader) {
    std::array<unsigned char, kLargestInputReport> report{};
    while (!stopping_) {
        const int length = hid_read_timeout(reader, report.data(), report.size(), kReadTimeoutMs);
        if (length < 0) {
            return true;
        }
        if (static_cast<std::size_t>(length) >= kStatusLength && report[0] == kStatusReportId) {
            const auto codeWord = static_cast<uintptr_t>(report[0] | report[1] << 8);
            const auto value = static_cast<intptr_t>(report[2] | report[3] << 8);
            target_.window.post(target_.window.context, target_.dataMessage, codeWord, value);
        }
    }
    return false;
}

void DeviceMonitor::PostPresence(bool present) const {
    target_.window.post(target_.window.context, target_.presenceMessage, present ? 1 : 0, 0);
}

bool DeviceMonitor::WaitOrStop(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex_);
    return stopRequested_.wait_for(lock, interval, [this] { return stopping_.load(); });
}

}  // namespace orvex::hiddriver
