#pragma once

#include <optional>

#include "platform/Clock.h"
#include "platform/DataFolderLock.h"
#include "platform/fake/VirtualClock.h"

namespace orvex::test {

// A virtual clock at whose pauses another holder of the data folder's lock lets it go, once
// releaseAfter has passed since the clock was made.
class LockReleasingClock final : public platform::Clock {
public:
    LockReleasingClock(std::optional<platform::DataFolderLock>& holder, Duration releaseAfter)
        : holder_(holder), releaseAt_(clock_.Now() + releaseAfter) {}

    [[nodiscard]] TimePoint Now() const override { return clock_.Now(); }
    void SleepFor(Duration duration) override {
        clock_.SleepFor(duration);
        if (clock_.Now() >= releaseAt_) {
            holder_.reset();
        }
    }

private:
    platform::fake::VirtualClock clock_;
    std::optional<platform::DataFolderLock>& holder_;
    TimePoint releaseAt_;
};

}  // namespace orvex::test
