#pragma once

#include "platform/Clock.h"

namespace orvex::platform {

// The real clock: the system's monotonic time, and pauses that block the calling thread.
class SteadyClock final : public Clock {
public:
    [[nodiscard]] TimePoint Now() const override;
    void SleepFor(Duration duration) override;
};

}  // namespace orvex::platform
