/*
 * Checks that Wait hands out posted messages in posting order, also to another thread, and returns
 * nothing from the quit request on.
 */
#include "platform/ThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvex::platform {
namespace {

TEST(ThreadQueueTest, HandsOutMessagesInPostingOrderThenEndsAtTheQuitRequest) {
    ThreadQueue queue;
    queue.Post({1536, 1, 2});
    queue.Post({1536, 3, 4});
    queue.PostQuit();
    queue.Post({1536, 5, 6});  // after the quit request: never taken

    const auto first = queue.Wait();
    const auto second = queue.Wait();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->wParam, 1u);
    EXPECT_EQ(second->lParam, 4);
    // After the quit request, Wait keeps returning nothing however often it is called.
    EXPECT_FALSE(queue.Wait());
    EXPECT_FALSE(queue.Wait());
}

TEST(ThreadQueueTest, AWaitingWorkerReceivesEveryMessageOfAnotherThread) {
    constexpr int kCount = 1000;
    ThreadQueue queue;
    std::vector<LParam> received;
    std::thread worker([&] {
        // An empty result from Wait means the quit request was reached, so the loop ends only
        // after all earlier messages were taken.
        while (const auto message = queue.Wait()) {
            received.push_back(message->lParam);
        }
    });
    for (int index = 0; index < kCount; ++index) {
        queue.Post({1536, 0, index});
    }
    queue.PostQuit();
    // Joining before reading received makes the worker's pushes visible to this thread.
    worker.join();

    ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount));
    for (int index = 0; index < kCount; ++index) {
        EXPECT_EQ(received[static_cast<std::size_t>(index)], index);
    }
}

}  // namespace
}  // namespace orvex::platform
