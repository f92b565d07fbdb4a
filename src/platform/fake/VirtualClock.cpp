/*
 * Keeps a virtual time point and a list of SleepFor pauses under one mutex. The time only moves
 * forward, since each advance clamps a negative step to zero or keeps the later time point.
 */
#include "platform/fake/VirtualClock.h"

#include <algorithm>

namespace orvex::platform::fake {

Clock::TimePoint VirtualClock::Now() const {
    const std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::SleepFor(Duration duration) {
    const std::lock_guard lock(mutex_);
    now_ += std::max(duration, Duration::zero());
    // The pause is recorded as given, a negative one included, though the time moved by zero then.
    pauses_.push_back(duration);
}

void VirtualClock::AdvanceBy(Duration duration) {
    const std::lock_guard lock(mutex_);
    now_ += std::max(duration, Duration::zero());
}

void VirtualClock::AdvanceTo(TimePoint timePoint) {
    const std::lock_guard lock(mutex_);
    now_ = std::max(now_, timePoint);
}

std::vector<Clock::Duration> VirtualClock::Pauses() const {
    const std::lock_guard lock(mutex_);
    return pauses_;
}

void VirtualClock::ClearPauses() {
    const std::lock_guard lock(mutex_);
    pauses_.clear();
}

}  // namespace orvex::platform::fake
