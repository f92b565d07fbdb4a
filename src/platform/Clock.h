#pragma once

#include <chrono>

namespace orvex::platform {

// Time as the program sees it. Production uses the steady clock; tests use a virtual clock,
// so a protocol pause or a 6000 ms watchdog costs no real time. Safe to use from any thread.
class Clock {
public:
    using Duration = std::chrono::milliseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    virtual ~Clock() = default;
    [[nodiscard]] virtual TimePoint Now() const = 0;
    // Blocks the calling thread for duration (the virtual clock only advances its time).
    virtual void SleepFor(Duration duration) = 0;
};

}  // namespace orvex::platform
