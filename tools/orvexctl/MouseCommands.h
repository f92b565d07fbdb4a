#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "Orvexctl.h"
#include "device/model/ProfileRecord.h"
#include "toolkit/LanguageTexts.h"

namespace orvex::cli {

// Commands that talk to the mouse through the driver libraries of the program's folder.

// Where no mouse can be reached, both commands say why in the texts of the window (texts).

// Waits up to channelWait for the cable, or the receiver with its mouse online, then sends every
// report of a full apply of profile and prints each with the channel it took and what became of
// it. kExitOk when the mouse has every report its channel carries; otherwise kExitFailure, with
// the reports it did not confirm (over the receiver: never acknowledged) on the error stream.
int ApplyToMouse(const ProfileRecord& profile, std::chrono::seconds channelWait, const toolkit::LanguageTexts& texts,
                 const CommandEnvironment& environment);

// How long status watches: for duration, or less once a line containing until was printed.
struct WatchLimits {
    std::chrono::seconds duration;
    std::optional<std::string> until;
};

// Prints the connection state, then every message of the mouse as it arrives (and the state
// whenever it changes, followed by why no mouse can be reached while none can), within limits.
// kExitOk, except kExitFailure when the until text was given and not printed in time.
int WatchMouse(const WatchLimits& limits, const toolkit::LanguageTexts& texts, const CommandEnvironment& environment);

}  // namespace orvex::cli
