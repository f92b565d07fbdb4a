#pragma once

#include <cstddef>

#include "platform/fake/ManualEventLoop.h"
#include "platform/fake/ManualJobs.h"

namespace orvex::test {

// Runs the file worker's jobs and delivers the outcomes they hand back to the loop's thread,
// until neither has anything left (an outcome may post more work, as a kept import does).
inline void RunFileWork(platform::fake::ManualJobs& jobs, platform::fake::ManualEventLoop& loop) {
    std::size_t ran = 0;
    do {
        ran = jobs.RunAll();
        loop.RunPending();
    } while (ran > 0);
}

}  // namespace orvex::test
