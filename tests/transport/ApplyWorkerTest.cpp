/*
 * Checks when ApplyWorker runs its apply callback for queued messages. Each test builds a
 * ThreadQueue and a ConnectionMode, starts the worker, posts, stops it, and then counts how often
 * the callback ran. The count is atomic because the callback may run off the test's thread, and it
 * is read only after Stop.
 */
#include "device/transport/ApplyWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace orvex {
namespace {

struct WorkerCase {
    std::string what;
    std::int32_t wired;
    std::int32_t receiver;
    std::int32_t ble;
    platform::MessageId message;
    int expectedApplies;
};

// Channel states are 1 for attached and 2 for detached. So "only a detached cable" (2,0,0) expects
// no apply, and message 1541 gives none even with every channel up.
TEST(ApplyWorker, AppliesOnlyOnMessage1536WhileAChannelIsAttached) {
    const WorkerCase cases[] = {
        {"wired attached", 1, 0, 0, 1536, 1},
        {"receiver attached", 0, 1, 0, 1536, 1},
        {"Bluetooth present", 0, 0, 1, 1536, 1},
        {"only a detached cable", 2, 0, 0, 1536, 0},
        {"detached channels", 2, 2, 0, 1536, 0},
        {"another message", 1, 1, 1, 1541, 0},
    };
    for (const WorkerCase& c : cases) {
        platform::ThreadQueue queue;
        ConnectionMode connection;
        connection.wiredState = c.wired;
        connection.receiverState = c.receiver;
        connection.bleConnected = c.ble;
        std::atomic<int> applies{0};
        ApplyWorker worker(queue, connection, [&applies] { ++applies; });
        worker.Start();
        queue.Post({c.message, 0, 0});
        worker.Stop();
        EXPECT_EQ(applies, c.expectedApplies) << c.what;
    }
}

// All five requests are queued before Start, so the count reaches 5 only if Stop lets each of them
// run first.
TEST(ApplyWorker, StopWaitsForTheRequestsPostedBeforeIt) {
    platform::ThreadQueue queue;
    ConnectionMode connection;
    connection.receiverState = ConnectionMode::kAttached;
    std::atomic<int> applies{0};
    ApplyWorker worker(queue, connection, [&applies] { ++applies; });
    for (int request = 0; request < 5; ++request) {
        queue.Post({ApplyWorker::kApplyNowMessage, 0, 0});
    }
    worker.Start();
    worker.Stop();
    EXPECT_EQ(applies, 5);
}

}  // namespace
}  // namespace orvex
