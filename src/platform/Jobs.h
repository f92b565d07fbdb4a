#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvex::platform {

// Work handed to another thread: the jobs run one at a time, in posting order.
class Jobs {
public:
    using Job = std::function<void()>;

    virtual ~Jobs() = default;

    // May be called from any thread; returns at once.
    virtual void Post(Job job) = 0;
};

// Jobs on a thread of their own, which starts with the object. Destruction waits for every job
// posted before it (and for those these post), so nothing handed over is lost.
class JobThread final : public Jobs {
public:
    JobThread();
    ~JobThread() override;
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void Post(Job job) override;

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the members it uses exist
};

}  // namespace orvex::platform
