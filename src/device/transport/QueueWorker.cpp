/*
 * Runs the handler on its own thread for each message that Wait returns, until PostQuit makes Wait
 * return none. Start and Stop do nothing when the thread is already running or already stopped,
 * respectively.
 */
#include "device/transport/QueueWorker.h"

#include <utility>

namespace orvex {

QueueWorker::QueueWorker(platform::ThreadQueue& queue, Handler handler)
    : queue_(queue), handler_(std::move(handler)) {}

QueueWorker::~QueueWorker() { Stop(); }

void QueueWorker::Start() {
    if (thread_.joinable()) {
        return;
    }
    thread_ = std::thread([this] {
        while (const auto message = queue_.Wait()) {
            handler_(*message);
        }
    });
}

void QueueWorker::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    queue_.PostQuit();
    thread_.join();
}

}  // namespace orvex
