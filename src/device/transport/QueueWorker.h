#pragma once

#include <functional>
#include <thread>

#include "platform/Message.h"
#include "platform/ThreadQueue.h"

namespace orvex {

// A thread that hands every message of a queue to a handler, one at a time in posting order,
// until the queue's quit request.
class QueueWorker {
public:
    using Handler = std::function<void(const platform::Message&)>;

    // queue outlives the worker.
    QueueWorker(platform::ThreadQueue& queue, Handler handler);
    // Stops the thread if it runs.
    ~QueueWorker();
    QueueWorker(const QueueWorker&) = delete;
    QueueWorker& operator=(const QueueWorker&) = delete;

    // Starts the thread; once only, since a queue that was told to quit stays so.
    void Start();
    // Posts the quit request and waits without time limit for the thread to end; the messages
    // posted before it are handled first.
    void Stop();

private:
    platform::ThreadQueue& queue_;
    Handler handler_;
    std::thread thread_;
};

}  // namespace orvex
