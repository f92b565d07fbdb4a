/*
 * Drives ReportSender against fake wired, receiver and Bluetooth channels on a virtual clock. It
 * checks which channel a report takes, how many writes and pauses each channel's protocol makes,
 * and when delivery counts as confirmed. Rig sets a ConnectionMode as presence detection would and
 * builds the sender over its fakes. AcknowledgeAfter calls SetAcknowledged from the receiver's
 * write hook, so the mouse's answer arrives between writes. The fixture installs a trace sink to
 * capture the sender's trace lines and removes it on teardown.
 */
#include "device/transport/ReportSender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "TransportFakes.h"
#include "device/model/SettingsReports.h"
#include "device/transport/MacroChunks.h"
#include "platform/Trace.h"
#include "platform/fake/VirtualClock.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Pauses = std::vector<platform::Clock::Duration>;

// Copies each fixed-size chunk into a Report so it compares directly with what the fakes received.
std::vector<Report> ChunksOf(const Report& macro, TransportChannel channel) {
    std::vector<Report> chunks;
    for (const MacroChunk& chunk : BuildMacroChunks(macro, channel)) {
        chunks.emplace_back(chunk.begin(), chunk.end());
    }
    return chunks;
}

// Which channels are up, as the presence detection would have set them.
struct Channels {
    // In the cases below, 1 marks a channel attached and 2 detached, and receiverOnline says
    // whether the mouse is reachable behind the receiver. A detached receiver is skipped even when
    // receiverOnline is still 1.
    std::int32_t wired = 0;
    std::int32_t receiver = 0;
    std::int32_t receiverOnline = 0;
    std::int32_t ble = 0;
};

// A sender with fake channels on a virtual clock.
struct Rig {
    explicit Rig(const Channels& channels) {
        connection.wiredState = channels.wired;
        connection.receiverState = channels.receiver;
        connection.receiverOnline = channels.receiverOnline;
        connection.bleConnected = channels.ble;
    }
    // The mouse acknowledges over the receiver right after call number `call` with `accepted`.
    void AcknowledgeAfter(std::size_t call, bool accepted = true) {
        // made counts the receiver's writes so far; only write number call sets the flag, so
        // earlier tries see no acknowledgement.
        receiver.afterCall = [this, call, accepted](std::size_t made) {
            if (made == call) {
                sender.SetAcknowledged(accepted);
            }
        };
    }

    ConnectionMode connection;
    test::FakeFeatureChannel wired;
    test::FakeFeatureChannel receiver;
    test::FakeBluetoothChannel ble;
    platform::fake::VirtualClock clock;
    // Declared last, the sender is built after the fakes and the clock it is given, since members
    // are initialized in declaration order.
    ReportSender sender{connection, wired, receiver, &ble, clock};
};

class ReportSenderTest : public ::testing::Test {
protected:
    ReportSenderTest() {
        platform::SetTraceSink([this](std::string_view line) { traces_.emplace_back(line); });
        test::AssignMacro(*profile_, 5, test::kExampleMacro);
    }
    // Clearing the sink keeps later tests from writing into this fixture's traces_ after it is
    // destroyed.
    ~ReportSenderTest() override { platform::SetTraceSink(nullptr); }

    [[nodiscard]] Report Macro() const { return BuildMacroReport(*profile_, 5); }
    [[nodiscard]] Report Lighting() const { return BuildLightingReport(*profile_); }

    std::unique_ptr<ProfileRecord> profile_ = test::DefaultProfile();
    std::vector<std::string> traces_;
};

TEST_F(ReportSenderTest, ChannelOrder) {
    struct RouteCase {
        std::string what;
        Channels channels;
        bool pollingReport;
        TransportChannel expected;
        ReportDelivery delivery;
    };
    constexpr ReportDelivery kConfirmed = ReportDelivery::Confirmed;
    // The rows set the order: wired when attached, then the receiver when attached and online,
    // then Bluetooth. A polling-rate report finds Bluetooth but is not carried, and with nothing
    // attached the channel is None and delivery is Unconfirmed.
    const RouteCase cases[] = {
        {"wired and receiver", {1, 1, 1, 0}, false, TransportChannel::Wired, kConfirmed},
        {"all three", {1, 1, 1, 1}, true, TransportChannel::Wired, kConfirmed},
        {"receiver online and Bluetooth", {0, 1, 1, 1}, false, TransportChannel::Receiver, kConfirmed},
        {"wired detached, receiver online", {2, 1, 1, 0}, false, TransportChannel::Receiver, kConfirmed},
        {"receiver offline and Bluetooth", {0, 1, 0, 1}, false, TransportChannel::Bluetooth, kConfirmed},
        {"receiver detached, online kept, Bluetooth", {0, 2, 1, 1}, false, TransportChannel::Bluetooth, kConfirmed},
        {"polling rate with only Bluetooth", {0, 0, 0, 1}, true, TransportChannel::Bluetooth,
         ReportDelivery::NotCarried},
        {"nothing attached", {2, 2, 1, 0}, false, TransportChannel::None, ReportDelivery::Unconfirmed},
    };
    for (const RouteCase& route : cases) {
        Rig rig(route.channels);
        // Acknowledging the first write confirms every receiver route at once; the other routes
        // never call the receiver.
        rig.AcknowledgeAfter(1);
        const Report report = route.pollingReport ? BuildPollingRateReport(*profile_) : Lighting();

        const SendOutcome outcome = rig.sender.Send(report);

        const bool expectSent = route.delivery == kConfirmed;
        EXPECT_EQ(outcome, (SendOutcome{route.expected, expectSent, route.delivery})) << route.what;
        const std::vector<Report> none;
        const std::vector<Report> once{report};
        const auto sentOver = [&](TransportChannel channel) { return expectSent && route.expected == channel; };
        EXPECT_EQ(rig.wired.Received(), sentOver(TransportChannel::Wired) ? once : none) << route.what;
        EXPECT_EQ(rig.receiver.Received(), sentOver(TransportChannel::Receiver) ? once : none) << route.what;
        EXPECT_EQ(rig.ble.written, sentOver(TransportChannel::Bluetooth) ? once : none) << route.what;
        EXPECT_EQ(rig.clock.Pauses().empty(), !expectSent) << route.what << ": a pause only after a sent report";
    }
}

TEST_F(ReportSenderTest, PausesPerChannel) {
    struct PauseCase {
        std::string what;
        Channels channels;
        bool macro;
        std::size_t acknowledgedAfterCall;  // 0: the mouse does not acknowledge
        Pauses expected;
    };
    // The cable pauses 200 ms per macro chunk. The receiver pauses 1000 ms per chunk and 500 ms
    // per report try, and each accepted send ends with 500 ms. An acknowledgement is looked at
    // only after a whole macro pass: at call 4 the second pass still runs its three chunks, giving
    // six 1000 ms pauses and then 500 ms.
    const PauseCase cases[] = {
        {"wired report", {1, 0, 0, 0}, false, 0, {500ms}},
        {"wired macro", {1, 0, 0, 0}, true, 0, {200ms, 200ms, 200ms, 500ms}},
        {"receiver report acknowledged at once", {0, 1, 1, 0}, false, 1, {500ms, 500ms}},
        {"receiver report acknowledged after the third try", {0, 1, 1, 0}, false, 3,
         {500ms, 500ms, 500ms, 500ms}},
        {"receiver macro acknowledged after its first pass", {0, 1, 1, 0}, true, 3,
         {1000ms, 1000ms, 1000ms, 500ms}},
        {"receiver macro acknowledged during its second pass", {0, 1, 1, 0}, true, 4,
         {1000ms, 1000ms, 1000ms, 1000ms, 1000ms, 1000ms, 500ms}},
        {"Bluetooth report", {0, 0, 0, 1}, false, 0, {500ms}},
        {"Bluetooth macro", {0, 0, 0, 1}, true, 0, {500ms}},
    };
    for (const PauseCase& c : cases) {
        Rig rig(c.channels);
        if (c.acknowledgedAfterCall != 0) {
            rig.AcknowledgeAfter(c.acknowledgedAfterCall);
        }
        // SendReport returns only the delivery, so the route follows from the channels set in Rig.
        EXPECT_EQ(rig.sender.SendReport(c.macro ? Macro() : Lighting()), ReportDelivery::Confirmed) << c.what;
        EXPECT_EQ(rig.clock.Pauses(), c.expected) << c.what;
    }
}

// A refused send still takes its pause where the protocol pauses after every try or chunk,
// and is followed by no final pause when it was the last one.
TEST_F(ReportSenderTest, RefusalsOnEachChannelKeepTheProtocolsPauses) {
    struct RefusalCase {
        std::string what;
        Channels channels;
        bool macro;
        std::function<bool(std::size_t call)> refused;
        std::size_t acknowledgedAfterCall;  // 0: the mouse does not acknowledge
        bool sent;
        Pauses expected;
    };
    const auto calls = [](std::initializer_list<std::size_t> numbers) {
        return [numbers = std::vector<std::size_t>(numbers)](std::size_t call) {
            return std::find(numbers.begin(), numbers.end(), call) != numbers.end();
        };
    };
    // Over the cable a refused chunk takes no pause, so refusing chunk 2 leaves 200, 200, 500 ms;
    // over the receiver a refused chunk or try still pauses. sent follows the last write: when the
    // acknowledged pass or try ended with a refusal, sent is false and the closing 500 ms is
    // dropped, yet delivery is still Confirmed.
    const RefusalCase cases[] = {
        {"wired macro, middle chunk refused", {1, 0, 0, 0}, true, calls({2}), 0, true, {200ms, 200ms, 500ms}},
        {"wired macro, first two chunks refused", {1, 0, 0, 0}, true, calls({1, 2}), 0, true, {200ms, 500ms}},
        {"receiver macro, first chunk refused", {0, 1, 1, 0}, true, calls({1}), 3, true,
         {1000ms, 1000ms, 1000ms, 500ms}},
        {"receiver macro, last chunk refused in the first pass", {0, 1, 1, 0}, true, calls({3}), 6, true,
         {1000ms, 1000ms, 1000ms, 1000ms, 1000ms, 1000ms, 500ms}},
        {"receiver macro, last chunk acknowledged but refused", {0, 1, 1, 0}, true, calls({3}), 3, false,
         {1000ms, 1000ms, 1000ms}},
        {"receiver report, first try refused", {0, 1, 1, 0}, false, calls({1}), 2, true, {500ms, 500ms, 500ms}},
        {"receiver report, last try refused", {0, 1, 1, 0}, false, calls({2}), 2, false, {500ms, 500ms}},
    };
    for (const RefusalCase& c : cases) {
        Rig rig(c.channels);
        // The case routes over the cable when it is attached, otherwise over the receiver, and
        // only that fake is made to refuse.
        test::FakeFeatureChannel& channel = c.channels.wired == 1 ? rig.wired : rig.receiver;
        channel.answer = [&c](std::size_t call, std::span<const std::uint8_t>) { return !c.refused(call); };
        if (c.acknowledgedAfterCall != 0) {
            rig.AcknowledgeAfter(c.acknowledgedAfterCall);
        }
        const SendOutcome outcome = rig.sender.Send(c.macro ? Macro() : Lighting());
        EXPECT_EQ(outcome.sent, c.sent) << c.what;
        EXPECT_EQ(outcome.delivery, ReportDelivery::Confirmed) << c.what << ": written, or acknowledged";
        EXPECT_EQ(rig.clock.Pauses(), c.expected) << c.what;
    }
}

TEST_F(ReportSenderTest, ARefusedBluetoothWriteIsNotRepeatedNorFollowedByAPause) {
    Rig rig({0, 0, 0, 1});
    rig.ble.accepts = false;
    EXPECT_EQ(rig.sender.Send(Macro()), (SendOutcome{TransportChannel::Bluetooth, false}));
    EXPECT_THAT(rig.ble.written, ElementsAre(Macro()));
    EXPECT_THAT(rig.clock.Pauses(), IsEmpty());
}

TEST_F(ReportSenderTest, BluetoothTakesTheMacroReportWhole) {
    Rig rig({0, 0, 0, 1});
    EXPECT_EQ(rig.sender.SendReport(Macro()), ReportDelivery::Confirmed);
    EXPECT_THAT(rig.ble.written, ElementsAre(Macro()));
}

TEST_F(ReportSenderTest, AnAcknowledgementAfterTheThirdTryEndsTheRepetitions) {
    Rig rig({0, 1, 1, 0});
    rig.AcknowledgeAfter(3);
    EXPECT_EQ(rig.sender.SendReport(Lighting()), ReportDelivery::Confirmed);
    EXPECT_EQ(rig.receiver.Received(), std::vector<Report>(3, Lighting()));
    // Each receiver try leaves one trace line carrying that try's result, so three tries give
    // three lines here.
    EXPECT_THAT(traces_, ElementsAre("Wireless Send = 1", "Wireless Send = 1", "Wireless Send = 1"));
}

TEST_F(ReportSenderTest, ARefusingAnswerKeepsTheReceiverRepeating) {
    Rig rig({0, 1, 1, 0});
    rig.AcknowledgeAfter(2, false);
    // A negative acknowledgement does not stop the repetitions. All 10 tries are made, each
    // followed by 500 ms, and the accepted last try adds the closing 500 ms, giving 11 pauses.
    EXPECT_EQ(rig.sender.Send(Lighting()), (SendOutcome{TransportChannel::Receiver, true, ReportDelivery::Unconfirmed}));
    EXPECT_EQ(rig.receiver.Received().size(), 10u);
    EXPECT_EQ(rig.clock.Pauses(), Pauses(11, 500ms));
}

TEST_F(ReportSenderTest, AReceiverThatRefusesEveryTryIsTriedTenTimesWithoutAFinalPause) {
    Rig rig({0, 1, 1, 0});
    rig.receiver.answer = [](std::size_t, std::span<const std::uint8_t>) { return false; };
    EXPECT_EQ(rig.sender.Send(Lighting()), (SendOutcome{TransportChannel::Receiver, false}));
    EXPECT_EQ(traces_, std::vector<std::string>(10, "Wireless Send = 0"));
    // With every try refused, the 10 tries leave 10 pauses and no closing one, and each trace line
    // carries 0.
    EXPECT_EQ(rig.clock.Pauses(), Pauses(10, 500ms));
}

TEST_F(ReportSenderTest, AnUnacknowledgedMacroGoesTenPassesOfThreeChunks) {
    Rig rig({0, 1, 1, 0});
    // Ten passes of three chunks make 30 writes, each followed by 1000 ms, and the accepted last
    // chunk adds the closing 500 ms. Macro chunks leave no trace lines.
    EXPECT_EQ(rig.sender.Send(Macro()), (SendOutcome{TransportChannel::Receiver, true, ReportDelivery::Unconfirmed}));
    const std::vector<Report> pass = ChunksOf(Macro(), TransportChannel::Receiver);
    const std::vector<Report> received = rig.receiver.Received();
    ASSERT_EQ(received.size(), 30u);
    for (std::size_t index = 0; index < received.size(); ++index) {
        EXPECT_EQ(received[index], pass[index % 3]) << index;
    }
    Pauses expected(30, 1000ms);
    expected.push_back(500ms);
    EXPECT_EQ(rig.clock.Pauses(), expected);
    EXPECT_THAT(traces_, IsEmpty());
}

// Over the receiver the mouse has a report only when it acknowledged it: a write the driver
// library took is not enough.
TEST_F(ReportSenderTest, AReceiverReportIsConfirmedOnlyByTheMousesAcknowledgement) {
    struct AnswerCase {
        std::string what;
        bool macro;
        std::size_t acknowledgedAfterCall;  // 0: the mouse does not answer
        bool accepted;
        ReportDelivery delivery;
    };
    // An acknowledgement after write 10 is seen during that try's pause and still confirms. For a
    // macro, an acknowledgement after write 30 comes at the end of the tenth pass.
    const AnswerCase cases[] = {
        {"acknowledged at once", false, 1, true, ReportDelivery::Confirmed},
        {"acknowledged during the last pause", false, 10, true, ReportDelivery::Confirmed},
        {"a silent mouse", false, 0, true, ReportDelivery::Unconfirmed},
        {"refused by the mouse", false, 1, false, ReportDelivery::Unconfirmed},
        {"a macro acknowledged after the last chunk of the last pass", true, 30, true, ReportDelivery::Confirmed},
        {"a macro to a silent mouse", true, 0, true, ReportDelivery::Unconfirmed},
    };
    for (const AnswerCase& c : cases) {
        Rig rig({0, 1, 1, 0});
        if (c.acknowledgedAfterCall != 0) {
            rig.AcknowledgeAfter(c.acknowledgedAfterCall, c.accepted);
        }
        EXPECT_EQ(rig.sender.Send(c.macro ? Macro() : Lighting()), (SendOutcome{TransportChannel::Receiver, true, c.delivery}))
            << c.what;
    }
}

TEST_F(ReportSenderTest, AnAcknowledgementLeftFromBeforeDoesNotCount) {
    Rig rig({0, 1, 1, 0});
    // The stale flag is cleared when the send begins, so the receiver still writes until the
    // acknowledgement after write 2.
    rig.sender.SetAcknowledged(true);
    rig.AcknowledgeAfter(2);
    EXPECT_EQ(rig.sender.SendReport(Lighting()), ReportDelivery::Confirmed);
    EXPECT_EQ(rig.receiver.Received().size(), 2u);
}

TEST_F(ReportSenderTest, AWiredMacroWhoseLastChunkIsRefusedGoesAgainOverTheReceiver) {
    Rig rig({1, 1, 1, 0});
    rig.wired.answer = [](std::size_t call, std::span<const std::uint8_t>) { return call != 3; };
    rig.AcknowledgeAfter(3);

    EXPECT_EQ(rig.sender.Send(Macro()), (SendOutcome{TransportChannel::Receiver, true, ReportDelivery::Confirmed}));
    EXPECT_EQ(rig.wired.Received(), ChunksOf(Macro(), TransportChannel::Wired));
    EXPECT_EQ(rig.receiver.Received(), ChunksOf(Macro(), TransportChannel::Receiver));
    // Wired chunks 1 and 2 pause 200 ms each and the refused third none. The receiver then sends a
    // full pass of three chunks at 1000 ms each, and the acknowledgement after its third write
    // ends it with 500 ms.
    EXPECT_EQ(rig.clock.Pauses(), (Pauses{200ms, 200ms, 1000ms, 1000ms, 1000ms, 500ms}));
}

TEST_F(ReportSenderTest, ARefusedWiredReportTriesNoOtherChannel) {
    Rig rig({1, 1, 1, 1});
    rig.wired.answer = [](std::size_t, std::span<const std::uint8_t>) { return false; };
    // A refused report that is not a macro stops on the cable, with no pause and no other channel,
    // even with all three channels up.
    EXPECT_EQ(rig.sender.Send(Lighting()), (SendOutcome{TransportChannel::Wired, false}));
    EXPECT_THAT(rig.receiver.Received(), IsEmpty());
    EXPECT_THAT(rig.ble.written, IsEmpty());
    EXPECT_THAT(rig.clock.Pauses(), IsEmpty());
}

TEST_F(ReportSenderTest, AWiredMacroRefusedWithNothingElseReadyIsNotSent) {
    Rig rig({1, 1, 0, 0});
    rig.wired.answer = [](std::size_t call, std::span<const std::uint8_t>) { return call == 1; };
    // Only chunk 1 is accepted, so there is one 200 ms pause. The receiver is attached but not
    // online and there is no Bluetooth, so nothing takes over.
    EXPECT_EQ(rig.sender.Send(Macro()), (SendOutcome{TransportChannel::Wired, false}));
    EXPECT_EQ(rig.clock.Pauses(), (Pauses{200ms}));
}

}  // namespace
}  // namespace orvex
