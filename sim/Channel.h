#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvex::sim {

// The three ways the mouse is reached. Wired and receiver are HID channels carrying feature
// reports; over Bluetooth LE the mouse takes whole reports through its GATT service.
enum class Channel : std::size_t { Wired, Receiver, Bluetooth };

inline constexpr std::size_t kChannelCount = 3;
inline constexpr std::array<Channel, kChannelCount> kChannels{Channel::Wired, Channel::Receiver, Channel::Bluetooth};

// Names used by the environment and the control commands: "wired", "receiver", "ble".
std::string_view ChannelName(Channel channel);
std::optional<Channel> ChannelNamed(std::string_view name);

constexpr bool IsRadio(Channel channel) { return channel != Channel::Wired; }

}  // namespace orvex::sim
