// Edits on the user-interface thread, status tails, acknowledgements and connection changes from
// the driver side, and applies on the worker, all at once. Built for the thread sanitizer, which
// must find no race; in every build the end state must be consistent: after a last apply the
// mouse holds every edit and the store file holds the profiles as they are in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "TransportFakes.h"
#include "device/model/ApplyEngine.h"
#include "device/model/DeviceStatus.h"
#include "device/model/ProfileSession.h"
#include "device/model/RecordImage.h"
#include "device/model/SectionFlags.h"
#include "device/transport/ApplyWorker.h"
#include "device/transport/ReportSender.h"
#include "platform/ThreadQueue.h"
#include "platform/Trace.h"
#include "platform/fake/VirtualClock.h"
#include "storage/ProfileStore.h"
#include "support/Profiles.h"
#include "support/TempDir.h"

namespace orvex {
namespace {

constexpr int kEdits = 200;

class ApplyConcurrencyTest : public ::testing::Test {
protected:
    ApplyConcurrencyTest() {
        for (int profile = 0; profile < 2; ++profile) {
            test::AssignMacro(profiles_.Append(test::DefaultProfile()), 5, test::kExampleMacro);
        }
        auto access = session_.Lock();
        access.SelectCurrent(profiles_.Current());
        connection_.receiverState = ConnectionMode::kAttached;
        connection_.receiverOnline = 1;
        connection_.deviceAsleep = 0;
        // The mouse answers each report over the receiver: it takes two and refuses the third.
        receiver_.afterCall = [this](std::size_t call) { sender_.SetAcknowledged(call % 3 != 0); };
        platform::SetTraceSink(nullptr);  // thousands of receiver tries
    }

    void Save() {
        std::string error;
        EXPECT_TRUE(store_.SaveProfileStore(profiles_, error, std::bind_front(&ProfileSession::RunLocked, &session_)))
            << error;
    }

    // The driver side: the receiver's mouse goes offline and back, the cable comes and goes. The
    // writes are ordered so that some channel is ready at every moment, so every apply sends
    // however the threads are scheduled.
    void RunDeviceSide(const std::atomic<bool>& stop) {
        for (int turn = 0; !stop; ++turn) {
            const bool receiverOffline = turn % 7 == 0;
            const bool cable = receiverOffline || turn % 11 == 0;
            if (cable) {
                connection_.wiredState = ConnectionMode::kAttached;
            }
            connection_.receiverOnline = receiverOffline ? 0 : 1;
            if (!cable) {
                connection_.wiredState = ConnectionMode::kDetached;
            }
            std::this_thread::yield();
        }
    }

    // The user-interface thread: edits, profile switches and the mouse's own changes.
    void RunUserInterface() {
        for (int edit = 0; edit < kEdits; ++edit) {
            {
                const auto access = session_.Lock();
                ProfileRecord& current = *access.Current();
                current.lightColor = static_cast<std::uint32_t>(edit);
                current.dpiValue[static_cast<std::size_t>(edit % 8)] = 10 + edit % 200;
                current.buttons[4].macroEvents[0].delay = static_cast<std::uint16_t>(edit);
            }
            // The user-interface thread reads the current profile without the lock: only it writes.
            EXPECT_EQ(profiles_.Current()->lightColor, static_cast<std::uint32_t>(edit));
            if (edit % 10 == 0) {
                const auto stage = static_cast<std::uint16_t>(1 + edit % 8);
                FollowDeviceStatus(session_, *DecodeHidStatus(0x1086, stage));
            }
            if (edit % 50 == 25) {
                auto access = session_.Lock();
                profiles_.Select(1 - profiles_.CurrentIndex());
                access.SelectCurrent(profiles_.Current());
                access.SetFullApplyPending(true);
            }
            queue_.Post({ApplyWorker::kApplyNowMessage, 0, 0});
        }
    }

    test::TempDir folder_;
    storage::ProfileStore store_{folder_.path()};
    storage::ProfileList profiles_;
    ProfileSession session_{[this] { Save(); }};
    ConnectionMode connection_;
    test::FakeFeatureChannel wired_;
    test::FakeFeatureChannel receiver_;
    platform::fake::VirtualClock clock_;
    ReportSender sender_{connection_, wired_, receiver_, nullptr, clock_};
    test::CountingApplyUi ui_;
    ApplyEngine engine_{session_, sender_, ui_, [this] { return connection_.deviceAsleep != 0; }};
    platform::ThreadQueue queue_;
};

TEST_F(ApplyConcurrencyTest, EditsTailsAndAppliesTogetherLoseNothing) {
    ApplyWorker worker(queue_, connection_, [this] { engine_.ApplyChanges(); });
    worker.Start();
    std::atomic<bool> stop{false};
    std::thread deviceSide([this, &stop] { RunDeviceSide(stop); });

    RunUserInterface();
    worker.Stop();
    stop = true;
    deviceSide.join();

    // The last request came after the last edit, so its apply took everything.
    EXPECT_EQ(DetectChanges(*profiles_.Current(), session_.Lock().Applied()), SectionFlags{});
    EXPECT_FALSE(session_.Lock().FullApplyPending());
    EXPECT_GT(wired_.Received().size() + receiver_.Received().size(), 0u);
    EXPECT_EQ(ui_.watchdogStops, kEdits);
    EXPECT_EQ(ui_.watchdogStarts, kEdits);
    EXPECT_FALSE(ui_.ringShown);

    storage::ProfileList stored;
    store_.LoadProfileStore(stored, u"Profile");
    ASSERT_EQ(stored.Size(), profiles_.Size());
    for (std::size_t index = 0; index < stored.Size(); ++index) {
        EXPECT_TRUE(std::ranges::equal(ImageOf(stored.At(index)), ImageOf(profiles_.At(index)))) << index;
    }
    EXPECT_EQ(stored.CurrentIndex(), profiles_.CurrentIndex());
}

}  // namespace
}  // namespace orvex
