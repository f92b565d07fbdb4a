// The whole way from the apply engine to the virtual mouse: the real driver libraries, loaded
// from the program folder, against the fake hidapi (first on the library path through ctest).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FakeBluetoothLe.h"
#include "TransportFakes.h"
#include "device/model/ApplyEngine.h"
#include "device/model/ProfileSession.h"
#include "device/model/SettingsReports.h"
#include "device/transport/HeadlessLink.h"
#include "platform/SteadyClock.h"
#include "platform/fake/VirtualClock.h"
#include "sim/HexText.h"
#include "sim/SimSupport.h"
#include "support/SimulatedMouse.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;
using ::testing::Each;
using ::testing::Field;

constexpr auto kPatience = 10s;

std::vector<std::string> HexLines(const std::vector<Report>& reports) {
    std::vector<std::string> lines;
    for (const Report& report : reports) {
        lines.push_back(sim::HexText(report));
    }
    return lines;
}

// Records the channel and outcome of every report on its way to the sender.
class OutcomeRecorder final : public ReportSink {
public:
    explicit OutcomeRecorder(ReportSender& sender) : sender_(sender) {}
    bool SendReport(std::span<const std::uint8_t> report) override {
        outcomes.push_back(sender_.Send(report));
        return outcomes.back().sent;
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

// The one test in real time: the receiver's pauses are the mouse's; about nine seconds.
TEST(TransportIntegration, AFullApplyOverTheReceiverGoesReportByReportEachAcknowledged) {
    const test::SimulatedMouse mouse("receiver", "100");
    platform::SteadyClock clock;
    std::atomic<int> accepted{0};
    HeadlessLink link(clock, [&accepted](const HeadlessLink::Event& event, const ConnectionMode&) { accepted += IsAccepted(event) ? 1 : 0; });
    ASSERT_TRUE(link.WaitForChannel(kPatience)) << "the receiver's mouse never reported its battery";
    const auto profile = sim::test::CustomProfile();
    OutcomeRecorder recorder(link.Sender());

    FullApply(*profile, recorder);

    const std::vector<Report> wire = sim::test::FullApplyOver(sim::Channel::Receiver, *profile);
    EXPECT_EQ(mouse.LogLines(), HexLines(wire)) << "every report (every chunk) sent once";
    EXPECT_EQ(accepted, 6);
    EXPECT_THAT(recorder.outcomes, Each(SendOutcome{TransportChannel::Receiver, true}));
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

    EXPECT_EQ(mouse.LogLines(), HexLines(sim::test::FullApplyOver(sim::Channel::Wired, *profile)));
    EXPECT_THAT(recorder.outcomes, Each(SendOutcome{TransportChannel::Wired, true}));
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
