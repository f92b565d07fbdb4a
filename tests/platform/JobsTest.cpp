#include "platform/Jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace orvex::platform {
namespace {

// Posts from two threads, each in its own order; the jobs each thread posted run in that order,
// one at a time, and ending the thread waits for all of them.
TEST(JobThreadTest, RunsEveryJobInPostingOrderBeforeItEnds) {
    constexpr int kPerThread = 500;
    std::vector<int> ran;  // touched by the job thread only, read after it ended
    {
        JobThread jobs;
        const auto post = [&jobs, &ran](int first) {
            for (int value = first; value < first + kPerThread; ++value) {
                jobs.Post([&ran, value] { ran.push_back(value); });
            }
        };
        std::thread other(post, kPerThread);
        post(0);
        other.join();
    }
    ASSERT_EQ(ran.size(), 2U * kPerThread);
    std::vector<int> fromEach[2];
    for (const int value : ran) {
        fromEach[value / kPerThread].push_back(value);
    }
    for (const std::vector<int>& values : fromEach) {
        ASSERT_EQ(values.size(), static_cast<std::size_t>(kPerThread));
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
}

}  // namespace
}  // namespace orvex::platform
