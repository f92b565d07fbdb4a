#include "sim/Channel.h"

namespace orvex::sim {

namespace {
constexpr std::array<std::string_view, kChannelCount> kNames{"wired", "receiver", "ble"};
}

std::string_view ChannelName(Channel channel) { return kNames[static_cast<std::size_t>(channel)]; }

std::optional<Channel> ChannelNamed(std::string_view name) {
    for (Channel channel : kChannels) {
        if (ChannelName(channel) == name) {
            return channel;
        }
    }
    return std::nullopt;
}

}  // namespace orvex::sim
