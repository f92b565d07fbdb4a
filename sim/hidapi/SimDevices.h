#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sim/Channel.h"

namespace orvex::sim {

// How each channel of the virtual mouse appears in a HID enumeration.
struct SimDevice {
    Channel channel;
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::string_view path;
    std::wstring_view product;
    bool bluetooth;
};

inline constexpr std::uint16_t kVendorPage = 0xFF00;  // the interface that carries reports and status
inline constexpr std::wstring_view kManufacturer = L"Orvex";

inline constexpr std::array<SimDevice, kChannelCount> kSimDevices{{
    {Channel::Wired, 0x1D57, 0x2056, "orvex-sim/wired", L"Orvex mouse (wired)", false},
    {Channel::Receiver, 0x1D57, 0xFA60, "orvex-sim/receiver", L"Orvex 2.4 GHz receiver", false},
    {Channel::Bluetooth, 0x045E, 0x0086, "orvex-sim/ble", L"Orvex mouse (Bluetooth)", true},
}};

}  // namespace orvex::sim
