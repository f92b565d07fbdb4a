#pragma once

#include <chrono>

#include "Orvexctl.h"
#include "device/model/ProfileRecord.h"

namespace orvex::cli {

// Commands that talk to the mouse through the driver libraries of the program's folder.

// Waits up to channelWait for the cable, or the receiver with its mouse online, then sends every
// report of a full apply of profile and prints each with the channel it took. kExitOk when every
// report went out, kExitFailure otherwise.
int ApplyToMouse(const ProfileRecord& profile, std::chrono::seconds channelWait, const CommandEnvironment& environment);

// Prints the connection state, then every message of the mouse as it arrives (and the state
// whenever it changes), for duration.
int WatchMouse(std::chrono::seconds duration, const CommandEnvironment& environment);

}  // namespace orvex::cli
