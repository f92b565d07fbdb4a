/*
 * Gives Clock the system's monotonic time, cast to Clock's Duration, and sleeps that really block.
 */
#include "platform/SteadyClock.h"

#include <thread>

namespace orvex::platform {

Clock::TimePoint SteadyClock::Now() const {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

void SteadyClock::SleepFor(Duration duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace orvex::platform
