// A full apply with only the Bluetooth mouse present, through the real sender and GATT channel
// on an in-memory stack, with the pauses on a virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "FakeBluetoothLe.h"
#include "TransportFakes.h"
#include "device/model/ApplyEngine.h"
#include "device/model/ProfileSession.h"
#include "device/model/SettingsReports.h"
#include "device/transport/GattChannel.h"
#include "device/transport/ReportSender.h"
#include "platform/fake/VirtualClock.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;

// This address goes into both the interface path and the hardware identifier of the connected
// device that the fake stack lists.
constexpr char kAddress[] = "d6e2b5d2c3a1";

class BluetoothApplyTest : public ::testing::Test {
protected:
    // Sets up a full apply. The profile has a macro on slot 5 and is selected as current with the
    // full apply pending. Only Bluetooth is connected, the mouse is awake, and the stack lists one
    // mouse interface and its device.
    BluetoothApplyTest() {
        test::AssignMacro(*profile_, 5, test::kExampleMacro);
        auto access = session_.Lock();
        access.SelectCurrent(profile_.get());
        access.SetFullApplyPending(true);
        connection_.bleConnected = 1;
        connection_.deviceAsleep = 0;
        stack_.AddInterface(test::MouseInterface(kAddress));
        stack_.SetDevices({test::ConnectedDevice(kAddress)});
        channel_.SetPatterns(GattChannel::kMouseVidPattern, GattChannel::kMousePidPattern);
    }

    [[nodiscard]] std::vector<Report> Written() const {
        std::vector<Report> written;
        for (const test::FakeBluetoothLe::Write& write : stack_.Writes()) {
            written.push_back(write.value);
        }
        return written;
    }

    // Members are built in declaration order, so everything that sender_ and engine_ hold
    // references to must be declared above them.
    std::unique_ptr<ProfileRecord> profile_ = test::DefaultProfile();
    ProfileSession session_{[] {}};
    ConnectionMode connection_;
    test::FakeBluetoothLe stack_;
    GattChannel channel_{stack_, [](const StatusMessage&) {}};
    test::FakeFeatureChannel wired_;
    test::FakeFeatureChannel receiver_;
    platform::fake::VirtualClock clock_;
    ReportSender sender_{connection_, wired_, receiver_, &channel_, clock_};
    test::CountingApplyUi ui_;
    // The engine's sleep check reads deviceAsleep, which the constructor set to 0.
    ApplyEngine engine_{session_, sender_, ui_, [this] { return connection_.deviceAsleep != 0; }};
};

// Subscribe gives the channel an address first. The mouse must get every full-apply report except
// those carrying the polling-rate command, in order. The virtual clock must advance one
// kFinalPause per write, so 12 writes advance it by 12 × kFinalPause. The cable and receiver fakes
// must get nothing.
TEST_F(BluetoothApplyTest, AFullApplyWritesEveryReportButThePollingRateWholeAndPausesAfterEach) {
    channel_.Subscribe();
    const auto start = clock_.Now();
    engine_.ApplyChanges();

    std::vector<Report> expected;
    for (const Report& report : FullApplyReports(*profile_)) {
        if (!HasCommand(report, ReportCommand::PollingRate)) {
            expected.push_back(report);
        }
    }
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(clock_.Now() - start, expected.size() * ReportSender::kFinalPause);
    EXPECT_TRUE(wired_.Received().empty());
    EXPECT_TRUE(receiver_.Received().empty());
}

// Before the first subscription no address is known, so no write reaches the mouse and the
// sender makes no pause for it.
TEST_F(BluetoothApplyTest, AFailedWriteMakesNoPause) {
    // Without Subscribe, ApplyChanges still runs, but the virtual clock must not move.
    const auto start = clock_.Now();
    engine_.ApplyChanges();
    EXPECT_TRUE(stack_.Writes().empty());
    EXPECT_EQ(clock_.Now() - start, 0ms);
}

}  // namespace
}  // namespace orvex
