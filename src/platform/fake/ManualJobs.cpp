/*
 * Queues posted jobs under a mutex until RunAll runs them on the caller's thread, while Post and
 * Pending may be called from any thread meanwhile.
 */
#include "platform/fake/ManualJobs.h"

#include <utility>

namespace orvex::platform::fake {

void ManualJobs::Post(Job job) {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

std::size_t ManualJobs::RunAll() {
    std::size_t ran = 0;
    while (true) {
        Job job;
        {
            const std::lock_guard lock(mutex_);
            if (jobs_.empty()) {
                return ran;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The job runs outside the lock, so a job that posts another does not deadlock, and the
        // new job runs in this same call.
        job();
        ++ran;
    }
}

std::size_t ManualJobs::Pending() const {
    const std::lock_guard lock(mutex_);
    return jobs_.size();
}

}  // namespace orvex::platform::fake
