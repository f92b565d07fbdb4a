#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/Channel.h"

namespace orvex::sim {

// How the fake hidapi sets up its virtual mouse, from the environment:
//   ORVEX_SIM=wired,receiver,ble   the channels plugged in at start (any of them, comma-separated)
//   ORVEX_SIM_DENIED=wired,receiver  channels that are listed but whose nodes this user may not
//                                  open, as without the udev rule
//   ORVEX_SIM_LOG=FILE             every feature report received, appended as one line of hex
//   ORVEX_SIM_CONTROL=PATH         Unix socket taking control commands, one line each
//   ORVEX_SIM_BATTERY_MS=N         interval of the battery status (default 3000)
//   ORVEX_SIM_SILENT=on|next       out of radio range from the start, or from the first report
//                                  over the radio on (as the control command "silent")
struct SimConfig {
    std::vector<Channel> plugged;
    std::vector<Channel> denied;
    std::optional<std::filesystem::path> log;
    std::optional<std::filesystem::path> control;
    std::chrono::milliseconds batteryInterval{3000};
    std::optional<std::string> silence;  // the argument of the control command "silent"
    std::vector<std::string> problems;  // settings that could not be understood, for stderr
};

// Reads the variables above; a missing one keeps its default.
SimConfig SimConfigFromEnvironment();

}  // namespace orvex::sim
