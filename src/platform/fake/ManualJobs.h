#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/Jobs.h"

namespace orvex::platform::fake {

// The jobs of tests: kept until the test runs them, on the test's own thread, so that a test
// sees the moment before the work is done as well as the moment after.
class ManualJobs final : public Jobs {
public:
    void Post(Job job) override;

    // Runs the jobs posted so far and those they post, in posting order; returns how many ran.
    std::size_t RunAll();
    [[nodiscard]] std::size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
};

}  // namespace orvex::platform::fake
