/*
 * Builds a SimConfig from environment variables. Each variable that is set and non-empty overrides
 * one field, and the others keep their defaults. A value that cannot be understood is added to
 * problems with the variable's name and does not stop the reading, so the rest of the
 * configuration still applies and the bad field keeps its default.
 */
#include "sim/hidapi/SimConfig.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace orvex::sim {
namespace {

// An unset variable and an empty one are treated alike, so ORVEX_SIM= plugs in no channel, just as
// leaving it unset does.
std::optional<std::string_view> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string_view(value);
}

// Splits the list at commas and appends, so duplicates are kept. Empty pieces are skipped without
// a report, and unknown names are reported. For example, "wired,,foo" takes "wired" and removes 6
// characters, takes "" and removes 1, then takes "foo", where find returns npos and min limits the
// removal to 3. The result is that Wired is added and 'foo' is reported.
void ReadChannels(std::vector<Channel>& channels, std::string_view variable, std::string_view list,
                  std::vector<std::string>& problems) {
    while (!list.empty()) {
        const std::string_view name = list.substr(0, list.find(','));
        list.remove_prefix(std::min(list.size(), name.size() + 1));
        if (const std::optional<Channel> channel = ChannelNamed(name)) {
            channels.push_back(*channel);
        } else if (!name.empty()) {
            problems.push_back(std::string(variable) + ": unknown channel '" + std::string(name) + "'");
        }
    }
}

// from_chars must use up the whole text and give a value above zero. So "250ms", "0" and a value
// too large for int are each reported, and the interval stays at 3000 ms.
void ReadBatteryInterval(SimConfig& config, std::string_view text) {
    int milliseconds = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    if (failure != std::errc{} || end != text.data() + text.size() || milliseconds <= 0) {
        config.problems.push_back("ORVEX_SIM_BATTERY_MS: not a positive number: '" + std::string(text) + "'");
        return;
    }
    config.batteryInterval = std::chrono::milliseconds(milliseconds);
}

}  // namespace

SimConfig SimConfigFromEnvironment() {
    SimConfig config;
    if (const auto channels = Variable("ORVEX_SIM")) {
        ReadChannels(config.plugged, "ORVEX_SIM", *channels, config.problems);
    }
    if (const auto channels = Variable("ORVEX_SIM_DENIED")) {
        ReadChannels(config.denied, "ORVEX_SIM_DENIED", *channels, config.problems);
    }
    if (const auto log = Variable("ORVEX_SIM_LOG")) {
        config.log = std::filesystem::path(*log);
    }
    if (const auto control = Variable("ORVEX_SIM_CONTROL")) {
        config.control = std::filesystem::path(*control);
    }
    if (const auto interval = Variable("ORVEX_SIM_BATTERY_MS")) {
        ReadBatteryInterval(config, *interval);
    }
    if (const auto silence = Variable("ORVEX_SIM_SILENT")) {
        config.silence = std::string(*silence);
    }
    return config;
}

}  // namespace orvex::sim
