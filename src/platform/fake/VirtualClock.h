#pragma once

#include <mutex>
#include <vector>

#include "platform/Clock.h"

namespace orvex::platform::fake {

// A clock whose time moves only when told to. SleepFor returns at once after advancing the
// time, and remembers the pause, so a test can check the exact pauses of a protocol without
// waiting for them. Safe to use from any thread.
class VirtualClock final : public Clock {
public:
    [[nodiscard]] TimePoint Now() const override;
    // Advances the time by duration (a negative duration counts as zero) and records the pause.
    void SleepFor(Duration duration) override;

    // Moves the time forward without recording a pause.
    void AdvanceBy(Duration duration);
    // Moves the time forward to timePoint; a time point in the past leaves the time as it is.
    void AdvanceTo(TimePoint timePoint);

    // Every pause made through SleepFor since the start or the last ClearPauses, oldest first.
    [[nodiscard]] std::vector<Duration> Pauses() const;
    void ClearPauses();

private:
    mutable std::mutex mutex_;
    TimePoint now_{};
    std::vector<Duration> pauses_;
};

}  // namespace orvex::platform::fake
