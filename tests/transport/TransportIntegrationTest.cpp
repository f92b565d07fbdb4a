// The whole way from the apply engine to the virtual mouse: the real driver libraries, loaded
// from the program folder, against the fake hidapi (first on the library path through ctest).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeBluetoothLe.h"
#include "TransportFakes.h"
#include "device/model/ApplyEngine.h"
#include "device/model/ProfileSession.h"
#include "device/model/SettingsReports.h"
#include "device/transport/HeadlessLink.h"
#include "platform/fake/VirtualClock.h"
#include "sim/SimSupport.h"
#include "support/SimulatedMouse.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;
using ::testing::Each;
using ::testing::Field;

constexpr auto kPatience = 10s;

// Records the channel and outcome of every report on its way to the sender.
class OutcomeRecorder final : public ReportSink {
public:
    explicit OutcomeRecorder(ReportSender& sender) : sender_(sender) {}
    ReportDelivery SendReport(std::span<const std::uint8_t> report) override {
        outcomes.push_back(sender_.Send(report));
        return outcomes.back().delivery;
    }
    std::vector<SendOutcome> outcomes;

private:
    ReportSender& sender_;
};

// One full apply of profile through sink, as the page's first apply after start-up.
void FullApply(const ProfileRecord& profile, ReportSink& sink) {
    auto current = std::make_unique<ProfileRecord>(profile);
    ProfileSession session([] {});
    session.Lock().SelectCurrent(current.get());
    test::CountingApplyUi ui;
    ApplyEngine engine(session, sink, ui, [] { return false; });
    engine.ApplyChanges();
}

bool IsAccepted(const HeadlessLink::Event& event) {
    return event.action == std::optional<StatusAction>(Acknowledgement{true});
}

// Reports the mouse has received whole: every line of its log but the first two chunks of a
// macro, which it answers only once the third is in.
std::size_t WholeReports(const std::vector<std::string>& log) {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const std::string& line) {
        const bool earlyChunk = line.starts_with("09 40 ") && (line.substr(9, 2) == "00" || line.substr(9, 2) == "01");
        return !earlyChunk;
    }));
}

// A virtual clock for the sender over the receiver: each pause, instead of taking its time,
// lasts until the link has taken the mouse's acceptance of every report the mouse has received
// whole, as it does within the real pause. So the test neither waits for the pauses nor fails
// when a busy machine delays an answer.
class AcknowledgementPacedClock final : public platform::Clock {
public:
    explicit AcknowledgementPacedClock(const test::SimulatedMouse& mouse) : mouse_(mouse) {}

    [[nodiscard]] TimePoint Now() const override { return virtual_.Now(); }
    void SleepFor(Duration duration) override {
        virtual_.SleepFor(duration);
        const std::size_t received = WholeReports(mouse_.LogLines());
        std::unique_lock lock(mutex_);
        answered_.wait_for(lock, kPatience, [&] { return accepted_ >= received; });
    }

    // Called by the link for each acceptance it has followed.
    void Accepted() {
        {
            const std::lock_guard lock(mutex_);
            ++accepted_;
        }
        answered_.notify_all();
    }
    [[nodiscard]] std::size_t AcceptedCount() const {
        const std::lock_guard lock(mutex_);
        return accepted_;
    }
    [[nodiscard]] std::vector<Duration> Pauses() const { return virtual_.Pauses(); }

private:
    const test::SimulatedMouse& mouse_;
    platform::fake::VirtualClock virtual_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::size_t accepted_ = 0;
};

TEST(TransportIntegration, AFullApplyOverTheReceiverGoesReportByReportEachAcknowledged) {
    const test::SimulatedMouse mouse("receiver", "100");
    AcknowledgementPacedClock clock(mouse);
    HeadlessLink link(clock, [&clock](const HeadlessLink::Event& event, const ConnectionMode&) {
        if (IsAccepted(event)) {
            clock.Accepted();
        }
    });
    ASSERT_TRUE(link.WaitForChannel(kPatience)) << "the receiver's mouse never reported its battery";
    const auto profile = sim::test::CustomProfile();
    OutcomeRecorder recorder(link.Sender());

    FullApply(*profile, recorder);

    EXPECT_EQ(mouse.LogLines(), sim::test::CustomProfileWireLog(sim::Channel::Receiver))
        << "every report (every chunk) sent once";
    EXPECT_EQ(clock.AcceptedCount(), 6u);
    EXPECT_THAT(recorder.outcomes, Each(SendOutcome{TransportChannel::Receiver, true, ReportDelivery::Confirmed}));
    using Pauses = std::vector<platform::Clock::Duration>;
    Pauses expected;
    for (int report = 0; report < 5; ++report) {
        expected.insert(expected.end(), {500ms, 500ms});  // the try, then the final pause
    }
    expected.insert(expected.end(), {1000ms, 1000ms, 1000ms, 500ms});  // the macro's three chunks
    EXPECT_EQ(clock.Pauses(), expected);
    EXPECT_EQ(mouse.Compare(*profile), "ok");
}

TEST(TransportIntegration, WithTheCableInEverythingGoesOverTheCable) {
    const test::SimulatedMouse mouse("wired,receiver", "100");
    platform::fake::VirtualClock clock;
    HeadlessLink link(clock, nullptr);
    ASSERT_TRUE(link.WaitForChannel(kPatience));
    ASSERT_EQ(link.Connection().receiverState, ConnectionMode::kAttached);
    const auto profile = sim::test::CustomProfile();
    OutcomeRecorder recorder(link.Sender());

    FullApply(*profile, recorder);

    EXPECT_EQ(mouse.LogLines(), sim::test::CustomProfileWireLog(sim::Channel::Wired));
    EXPECT_THAT(recorder.outcomes, Each(SendOutcome{TransportChannel::Wired, true, ReportDelivery::Confirmed}));
    EXPECT_EQ(mouse.Compare(*profile), "ok");
}

TEST(TransportIntegration, TheLinkFollowsPresenceAndBattery) {
    const test::SimulatedMouse mouse("wired", "50");
    platform::fake::VirtualClock clock;
    std::atomic<int> receiverBatteries{0};
    HeadlessLink link(clock, [&receiverBatteries](const HeadlessLink::Event& event, const ConnectionMode&) {
        if (event.channel == TransportChannel::Receiver && event.action &&
            std::holds_alternative<BatteryStatus>(*event.action)) {
            ++receiverBatteries;
        }
    });
    const ConnectionMode& connection = link.Connection();
    EXPECT_EQ(connection.wiredState, ConnectionMode::kAttached);
    EXPECT_EQ(connection.receiverState, ConnectionMode::kNeverAttached);
    EXPECT_EQ(connection.deviceAsleep, 0);

    ASSERT_EQ(mouse.Control("plug receiver"), "ok");
    ASSERT_EQ(mouse.Control("unplug wired"), "ok");
    ASSERT_TRUE(link.WaitUntil(
        [](const ConnectionMode& state) { return state.wiredState == ConnectionMode::kDetached && state.receiverOnline; },
        kPatience))
        << "the cable goes and the receiver's mouse comes online";
    EXPECT_EQ(connection.wiredState, ConnectionMode::kDetached);
    EXPECT_EQ(connection.receiverState, ConnectionMode::kAttached);
    EXPECT_EQ(connection.receiverOnline, 1);
    EXPECT_EQ(connection.deviceAsleep, 0) << "a battery status over the receiver wakes the mouse";
    EXPECT_GT(receiverBatteries, 0);
    EXPECT_EQ(clock.Pauses(), (std::vector<platform::Clock::Duration>{ConnectionTracker::kAttachSettleTime}));
}

// A receiver whose mouse goes silent (it moved to Bluetooth) is given up after the watchdog's
// time; from then on reports go over Bluetooth. The sender's pauses are the only time that passes.
TEST(TransportIntegration, ASilentReceiverGivesWayToBluetoothAfterTheWatchdogTime) {
    const test::SimulatedMouse mouse("receiver");
    const auto stack = std::make_shared<test::FakeBluetoothLe>();
    stack->AddInterface(test::MouseInterface("d6e2b5d2c3a1"));
    stack->SetDevices({test::ConnectedDevice("d6e2b5d2c3a1")});
    platform::fake::VirtualClock clock;
    HeadlessLink link(clock, nullptr, {stack, [] { return std::optional<bool>(true); }});
    ASSERT_TRUE(link.WaitUntil([](const ConnectionMode& state) { return state.bleConnected == 1; }, kPatience));
    ASSERT_EQ(mouse.Control("battery 80"), "ok");
    ASSERT_TRUE(link.WaitUntil([](const ConnectionMode& state) { return state.receiverOnline == 1; }, kPatience));
    ASSERT_EQ(mouse.Control("silent on"), "ok");
    const auto lastHeard = clock.Now();
    const Report report = BuildDpiReport(*sim::test::DefaultProfile());

    std::vector<TransportChannel> channels;
    while (channels.size() < 4 && (channels.empty() || channels.back() != TransportChannel::Bluetooth)) {
        channels.push_back(link.Sender().Send(report).channel);
    }
    EXPECT_EQ(channels, (std::vector<TransportChannel>{TransportChannel::Receiver, TransportChannel::Receiver,
                                                       TransportChannel::Bluetooth}));
    EXPECT_EQ(link.Connection().receiverOnline, 0);
    EXPECT_EQ(link.Connection().receiverState, ConnectionMode::kAttached);
    EXPECT_GE(clock.Now() - lastHeard, ConnectionTracker::DurationOf(PresenceTimer::ReceiverWatchdog));
    EXPECT_EQ(stack->Writes().size(), 1U);
}

}  // namespace
}  // namespace orvex
