#include "ui/AbsenceCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/fake/ManualEventLoop.h"

namespace orvex::ui {
namespace {

using platform::HidAccess;

// The answer of a check reaches the loop's thread only when the loop runs, so requests made
// before that find the check still running: they make one more check, and only its answer is
// told.
TEST(AbsenceCheckTest, RequestsDuringACheckMakeOneMoreWhoseAnswerAloneIsTold) {
    platform::fake::ManualEventLoop loop;
    std::atomic<int> checks = 0;
    // Each check asks for the cable, then the receiver: the first finds the receiver refusing to
    // open, later ones find it open.
    const HidAccessQuery hidAccess = [&checks](std::uint16_t /*vendorId*/, std::uint16_t productId) {
        if (productId != 0xFA60) {
            return std::optional(HidAccess::NotListed);
        }
        return std::optional(checks++ == 0 ? HidAccess::Refused : HidAccess::Opens);
    };
    std::vector<MouseAbsence> answers;
    {
        AbsenceCheck check(loop, hidAccess, nullptr, [&answers](MouseAbsence absence) { answers.push_back(absence); });
        check.Request();
        check.Request();
        check.Request();
        loop.RunUntil([&answers] { return !answers.empty(); });
        loop.RunPending();
    }  // waits for any check still running

    EXPECT_EQ(answers, std::vector{MouseAbsence::ReceiverWithoutMouse});
    EXPECT_EQ(checks, 2);
}

}  // namespace
}  // namespace orvex::ui
