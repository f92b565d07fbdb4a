#pragma once

#include <string_view>

namespace orvex::platform {

// Blocks a thread of its own until descriptor has input (true) or stop, an eventfd its owner
// writes to end the thread, is signalled (false). A descriptor that failed or was hung up ends
// the wait as a stop does; a failed wait too, traced as "<what> failed: <reason>". Interrupted
// waits go on.
bool WaitForInputOrStop(int descriptor, int stop, std::string_view what);

}  // namespace orvex::platform
