#include "DeviceMonitor.h"

#include <hidapi.h>
#include <poll.h>

#include <array>
#include <optional>
#include <string>

#include "ThreadWake.h"

namespace orvex::hiddriver {
namespace {

constexpr std::uint8_t kStatusReportId = 0x86;
constexpr std::size_t kStatusLength = 4;
constexpr std::size_t kLargestInputReport = 64;
// hidapi's read without a timeout.
constexpr int kUntilSomethingComes = -1;
// How often the stop is signalled again until the thread has seen it.
constexpr std::chrono::milliseconds kWakeRepeat{5};

}  // namespace

DeviceMonitor::DeviceMonitor(DeviceId device, MonitorTarget target, std::unique_ptr<DeviceEvents> events)
    : device_(device), target_(target), events_(std::move(events)) {
    const std::optional<std::string> path = FindDevicePath(device_);
    hid_device* const reader = path ? OpenDevicePath(*path) : nullptr;
    thread_ = std::thread([this, reader, present = path.has_value()] { Run(reader, present); });
}

DeviceMonitor::~DeviceMonitor() {
    stopping_ = true;
    std::unique_lock lock(mutex_);
    while (!finished_) {
        ThreadWake::Interrupt(thread_.native_handle());
        finishedChanged_.wait_for(lock, kWakeRepeat);
    }
    lock.unlock();
    thread_.join();
}

void DeviceMonitor::Run(hid_device* reader, bool present) {
    ThreadWake::ListenInCallingThread();
    const auto follow = [&](bool listed) {
        if (listed != present) {
            present = listed;
            PostPresence(present);
        }
    };
    while (!stopping_) {
        if (reader != nullptr) {
            ForwardUntilReadFails(reader);
            hid_close(reader);
            reader = nullptr;
            // A failed read means that the device went, unless it is still listed: then it is
            // opened again at the next device change.
            const bool listed = !stopping_ && FindDevicePath(device_).has_value();
            if (!stopping_ && !listed) {
                follow(false);
            }
            continue;
        }
        WaitForDeviceChange();
        const std::optional<std::string> path = stopping_ ? std::nullopt : FindDevicePath(device_);
        // An enumeration cut short by the stop says nothing about the device.
        if (stopping_) {
            break;
        }
        // Opened before the arrival is posted, so that nothing the device sends once the
        // program knows of it is missed.
        reader = path ? OpenDevicePath(*path) : nullptr;
        follow(path.has_value());
    }
    if (reader != nullptr) {
        hid_close(reader);
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishedChanged_.notify_all();
}

// The read blocks until the device sends a report or goes away; the stop interrupts it.
void DeviceMonitor::ForwardUntilReadFails(hid_device* reader) {
    std::array<unsigned char, kLargestInputReport> report{};
    while (!stopping_) {
        const int length = hid_read_timeout(reader, report.data(), report.size(), kUntilSomethingComes);
        if (length < 0) {
            return;
        }
        if (static_cast<std::size_t>(length) >= kStatusLength && report[0] == kStatusReportId) {
            const auto codeWord = static_cast<uintptr_t>(report[0] | report[1] << 8);
            const auto value = static_cast<intptr_t>(report[2] | report[3] << 8);
            target_.window.post(target_.window.context, target_.dataMessage, codeWord, value);
        }
    }
}

void DeviceMonitor::PostPresence(bool present) const {
    target_.window.post(target_.window.context, target_.presenceMessage, present ? 1 : 0, 0);
}

// A device that is listed but could not be opened is looked at again at the next event, which
// udev sends once the device's permissions are set.
void DeviceMonitor::WaitForDeviceChange() {
    pollfd watched{events_ ? events_->Descriptor() : -1, POLLIN, 0};
    const int timeout = events_ ? -1 : static_cast<int>(kEnumerationInterval.count());
    if (::poll(&watched, 1, timeout) > 0 && (watched.revents & POLLIN) != 0) {
        events_->Drain();
    }
}

}  // namespace orvex::hiddriver
