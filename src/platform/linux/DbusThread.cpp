/*
 * Runs one D-Bus connection on a dedicated thread that both executes work posted from other
 * threads and dispatches the connection's messages. Post queues work under the mutex and then
 * writes to an eventfd. The loop runs the queued work, drains pending messages, and polls both the
 * eventfd and the connection's descriptor. Destruction sets stopping_ and wakes the loop, which
 * exits only once the queue is empty, so work posted before destruction still runs.
 */
#include "platform/linux/DbusThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <sdbus-c++/IConnection.h>
#include <string>

#include "platform/Trace.h"

namespace orvex::platform {

// Loop uses connection_ and wakeUp_, so both must be ready before thread_ starts.
DbusThread::DbusThread(std::unique_ptr<sdbus::IConnection> connection)
    : connection_(std::move(connection)),
      wakeUp_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { Loop(); }) {}

DbusThread::~DbusThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp_.Get(), &one, sizeof one);
    // Blocks until the loop has run every remaining item of work.
    thread_.join();
}

void DbusThread::Post(Work work) {
    {
        const std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp_.Get(), &one, sizeof one);
}

void DbusThread::Loop() {
    loopThread_.store(std::this_thread::get_id());
    bool withConnection = true;
    while (RunHandedWork()) {
        if (withConnection) {
            // After a dispatch failure the connection is neither dispatched nor polled again; only
            // posted work keeps running.
            withConnection = DispatchMessages();
        }
        WaitForActivity(withConnection);
    }
}

bool DbusThread::RunHandedWork() {
    std::deque<Work> handed;
    {
        const std::lock_guard lock(mutex_);
        // The loop stops only when stopping_ is set and the queue is empty, never while work is
        // waiting.
        if (work_.empty() && stopping_) {
            return false;
        }
        // The work runs outside the lock, so it can Post more work; that work waits for the next
        // round.
        handed.swap(work_);
    }
    for (Work& work : handed) {
        // A throwing item is traced, and the items after it in the same batch still run.
        try {
            work();
        } catch (const std::exception& error) {
            Trace(std::string("D-Bus work failed: ") + error.what());
        }
    }
    return true;
}

bool DbusThread::DispatchMessages() {
    try {
        // processPendingRequest returns true while it processed something, so this drains every
        // queued message.
        while (connection_->processPendingRequest()) {
        }
        return true;
    } catch (const std::exception& error) {
        // The bus went away: the work handed over from now on fails on its own calls.
        Trace(std::string("D-Bus connection lost: ") + error.what());
        return false;
    }
}

void DbusThread::WaitForActivity(bool withConnection) {
    {
        // Work handed over after the last run has already consumed its wake-up.
        const std::lock_guard lock(mutex_);
        // Skips the poll when work is already queued, so that work does not wait for the next
        // wake-up.
        if (stopping_ || !work_.empty()) {
            return;
        }
    }
    // poll ignores an entry with descriptor -1, and count limits it to the eventfd alone unless
    // the connection is added.
    pollfd watched[2] = {{wakeUp_.Get(), POLLIN, 0}, {-1, 0, 0}};
    nfds_t count = 1;
    int timeout = -1;
    if (withConnection) {
        try {
            const sdbus::IConnection::PollData data = connection_->getEventLoopPollData();
            watched[1] = {data.fd, data.events, 0};
            count = 2;
            timeout = data.getPollTimeout();
        } catch (const std::exception& error) {
            // If the poll data cannot be read, only the eventfd is watched, with no timeout;
            // withConnection stays true, so dispatch is tried again in the next round.
            Trace(std::string("D-Bus connection lost: ") + error.what());
        }
    }
    if (::poll(watched, count, timeout) > 0 && (watched[0].revents & POLLIN) != 0) {
        std::uint64_t wakeUps = 0;
        // Reading resets the eventfd counter to zero: three Posts leave a count of 3, and one read
        // consumes all three wake-ups.
        [[maybe_unused]] const ssize_t read = ::read(wakeUp_.Get(), &wakeUps, sizeof wakeUps);
    }
}

}  // namespace orvex::platform
