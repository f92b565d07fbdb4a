/*
 * Retries the data folder lock on the given clock until it is taken or the patience runs out,
 * returning the last try.
 */
#include "platform/DataFolderLock.h"

#include <algorithm>

namespace orvex::platform {

DataFolderLock DataFolderLock::AcquireWithin(const std::filesystem::path& dataFolder, std::string_view holder,
                                             Clock& clock, Clock::Duration patience) {
    const Clock::TimePoint deadline = clock.Now() + patience;
    DataFolderLock lock = TryAcquire(dataFolder, holder);
    while (lock.GetStatus() == Status::HeldElsewhere && clock.Now() < deadline) {
        // The sleep is cut to the time left, so the last try falls on the deadline: a patience of
        // 250 gives pauses of 100, 100 and 50.
        clock.SleepFor(std::min(kRetryPause, deadline - clock.Now()));
        lock = TryAcquire(dataFolder, holder);
    }
    return lock;
}

}  // namespace orvex::platform
