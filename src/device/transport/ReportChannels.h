#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvex {

// The three ways a report reaches the mouse, and None when it reached it by none.
enum class TransportChannel { None, Wired, Receiver, Bluetooth };

constexpr std::string_view ChannelName(TransportChannel channel) {
    switch (channel) {
        case TransportChannel::Wired: return "wired";
        case TransportChannel::Receiver: return "receiver";
        case TransportChannel::Bluetooth: return "bluetooth";
        case TransportChannel::None: break;
    }
    return "none";
}

// A HID channel (the cable or the receiver): its driver library's SetFeature.
class FeatureChannel {
public:
    virtual ~FeatureChannel() = default;
    // True when all bytes of report were sent.
    virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
};

// The Bluetooth LE channel: a write of a whole report to the mouse's output characteristic.
class BluetoothReportChannel {
public:
    virtual ~BluetoothReportChannel() = default;
    virtual bool WriteReport(std::span<const std::uint8_t> report) = 0;
};

}  // namespace orvex
