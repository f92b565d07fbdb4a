/*
 * Drives a simulated mouse over its Wired, Receiver and Bluetooth channels and checks what it
 * applies and which statuses it queues for the host. Reports go in through ReceiveReport, the
 * mouse's own button presses through the Select methods, and cable, charge and radio changes
 * through Plug, Unplug, SetBatteryPercent, SetCharging, SetSilent and BatteryTick. Each test then
 * drains one channel's queued statuses with TakeStatus and compares them, or compares the settings
 * with a profile through DifferencesFrom. Statuses queue per channel, so a test that expects an
 * exact list first drains whatever earlier steps left on that channel.
 */
#include "sim/VirtualMouse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "SimSupport.h"
#include "support/Hex.h"

namespace orvex::sim {
namespace {

using orvex::test::HexBytes;
using test::CustomProfile;
using test::DefaultProfile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An acknowledgement carries the report error as its value, so ReportError::None marks a report
// the mouse accepted.
constexpr MouseStatus Ack(ReportError error) { return {kStatusAcknowledge, static_cast<std::uint16_t>(error)}; }
// The state fills the low byte of the value and the percent the high byte: discharging at 58
// percent gives 58 << 8 = 0x3A00, with the state ORed in below it.
constexpr MouseStatus Battery(BatteryState state, int percent) {
    return {kStatusBattery, static_cast<std::uint16_t>(static_cast<int>(state) | percent << 8)};
}

// A mouse with the given channels plugged in and their first battery statuses taken.
VirtualMouse MouseOn(std::initializer_list<Channel> channels) {
    // Draining every channel, plugged or not, removes the battery statuses that plugging queues,
    // so each test sees only the statuses its own steps cause.
    VirtualMouse mouse;
    for (Channel channel : channels) {
        mouse.Plug(channel);
    }
    for (Channel channel : kChannels) {
        mouse.TakeStatus(channel);
    }
    return mouse;
}

class EveryChannel : public ::testing::TestWithParam<Channel> {};

TEST_P(EveryChannel, FullApplyLeavesTheMouseHoldingTheProfile) {
    const Channel channel = GetParam();
    VirtualMouse mouse = MouseOn({channel});
    const auto profile = CustomProfile();
    // Guards the test: if the custom profile already matched a fresh mouse, an empty difference
    // list at the end would prove nothing.
    ASSERT_FALSE(mouse.DifferencesFrom(*profile).empty());

    // FullApplyOver yields the reports of a full apply shaped for this channel, and the mouse
    // takes them in order.
    for (const Report& report : test::FullApplyOver(channel, *profile)) {
        mouse.ReceiveReport(channel, report);
    }

    EXPECT_THAT(mouse.DifferencesFrom(*profile), IsEmpty());
    // Whatever the channel, a full apply counts exactly one full resend.
    EXPECT_EQ(mouse.Settings().fullResends, 1);
    const std::vector<MouseStatus> answers = mouse.TakeStatus(channel);
    if (channel == Channel::Receiver) {
        // Preamble, DPI, lighting, polling rate, buttons, and the macro once its third chunk is in.
        EXPECT_EQ(answers, std::vector<MouseStatus>(6, Ack(ReportError::None)));
    } else {
        // Over the cable and Bluetooth the same full apply is answered with no acknowledgement at
        // all.
        EXPECT_THAT(answers, IsEmpty());
    }
}

// Each instance is named by ChannelName of its channel.
INSTANTIATE_TEST_SUITE_P(VirtualMouse, EveryChannel,
                         ::testing::Values(Channel::Wired, Channel::Receiver, Channel::Bluetooth),
                         [](const auto& channel) { return std::string(ChannelName(channel.param)); });

TEST(VirtualMouse, RefusedReportIsAcknowledgedWithItsErrorAndNotApplied) {
    VirtualMouse mouse = MouseOn({Channel::Receiver, Channel::Wired});
    auto profile = DefaultProfile();
    profile->dpiStage = 5;
    Report report = BuildDpiReport(*profile);
    // Flipping every bit of byte 51 breaks the report's checksum; the broken report then goes over
    // the receiver and the cable, and a copy one byte short over the receiver.
    report[51] ^= 0xFF;

    mouse.ReceiveReport(Channel::Receiver, report);
    mouse.ReceiveReport(Channel::Wired, report);
    mouse.ReceiveReport(Channel::Receiver, Report(report.begin(), report.end() - 1));

    // The receiver answers each refusal with its own error, in the order the reports came.
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(Ack(ReportError::Checksum), Ack(ReportError::Length)));
    // The cable answers neither refusal.
    EXPECT_THAT(mouse.TakeStatus(Channel::Wired), IsEmpty());
    // No refused report moves the stage off 2, even though the profile asked for another.
    EXPECT_EQ(mouse.Settings().dpi.currentStage, 2);
}

// The chunks of the macro of button 5 with a 20 ms press and a 1500 ms release of key 0x04,
// written out; the rest of each chunk is zero.
Report Chunk(const std::string& hex) {
    // HexBytes turns the spaced hex text into bytes and the rest up to kMacroChunkLength is
    // zero-filled, so only the leading bytes need writing out.
    Report chunk = HexBytes(hex);
    chunk.resize(kMacroChunkLength, 0);
    return chunk;
}

const Report kChunk0 = Chunk("09 40 05 00  00 00 00 00 01  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                             "  03  03 04 8B 04 07 03");
const Report kChunk1 = Chunk("09 40 05 01");
// The two third chunks differ only in their second byte; the receiver refuses the wired one, as
// the refusal cases below show.
const Report kWiredChunk2 = Chunk("09 40 05 02  00 00 00 00 00 00 00 A4");
const Report kReceiverChunk2 = Chunk("09 0C 05 02  00 00 00 00 00 00 00 A4");

// The three key pairs the reassembled macro of button 5 must hold.
const std::vector<std::array<std::uint8_t, 2>> kMacroPairs{{0x03, 0x04}, {0x8B, 0x04}, {0x07, 0x03}};

TEST(VirtualMouse, ReassemblesTheMacroChunksOfEachHidChannel) {
    for (const auto& [channel, lastChunk] : {std::pair{Channel::Wired, kWiredChunk2},
                                             std::pair{Channel::Receiver, kReceiverChunk2}}) {
        VirtualMouse mouse = MouseOn({channel});
        mouse.ReceiveReport(channel, kChunk0);
        mouse.ReceiveReport(channel, kChunk1);
        // macros[4] holds button 5's macro and stays empty until the third chunk completes it.
        EXPECT_FALSE(mouse.Settings().macros[4].has_value()) << ChannelName(channel);
        // On the cable this list is empty in any case, since the cable acknowledges nothing.
        EXPECT_THAT(mouse.TakeStatus(channel), IsEmpty()) << "nothing acknowledged before the third chunk";

        mouse.ReceiveReport(channel, lastChunk);

        ASSERT_TRUE(mouse.Settings().macros[4].has_value()) << ChannelName(channel);
        EXPECT_EQ(mouse.Settings().macros[4]->pairs, kMacroPairs);
        EXPECT_EQ(mouse.Settings().macros[4]->loopCount, 1);
    }
}

TEST(VirtualMouse, RefusesMacroChunksThatDoNotFollowTheirChannelsRules) {
    // Byte 2 holds 05 in every chunk; setting it to 6 makes a second chunk that belongs to another
    // button's macro.
    Report otherButton = kChunk1;
    otherButton[2] = 6;
    // An unchunked macro report from BuildMacroReport, which the receiver refuses for its length.
    const Report wholeReport = [] {
        auto profile = DefaultProfile();
        test::AssignMacro(*profile, 5, {{0x04, kActionPressed, 20}});
        return BuildMacroReport(*profile, 5);
    }();
    const struct {
        std::string name;
        std::vector<Report> sent;
        ReportError error;
    } cases[] = {
        {"third chunk with the wired tag", {kChunk0, kChunk1, kWiredChunk2}, ReportError::ChunkOrder},
        {"second chunk first", {kChunk1}, ReportError::ChunkOrder},
        {"third chunk after the first", {kChunk0, kReceiverChunk2}, ReportError::ChunkOrder},
        {"second chunk of another button", {kChunk0, otherButton}, ReportError::ChunkOrder},
        {"short chunk", {Report(kChunk0.begin(), kChunk0.end() - 1)}, ReportError::Length},
        {"whole macro report", {wholeReport}, ReportError::Length},
    };
    // Each case starts on a fresh mouse; whatever chunks it accepts first, the sequence must end
    // in exactly one acknowledgement with the case's error and leave button 5 without a macro.
    for (const auto& bad : cases) {
        VirtualMouse mouse = MouseOn({Channel::Receiver});
        for (const Report& chunk : bad.sent) {
            mouse.ReceiveReport(Channel::Receiver, chunk);
        }
        EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(Ack(bad.error))) << bad.name;
        EXPECT_FALSE(mouse.Settings().macros[4].has_value()) << bad.name;
    }
}

TEST(VirtualMouse, AFirstChunkStartsTheMacroAfresh) {
    VirtualMouse mouse = MouseOn({Channel::Receiver});
    // The repeated first chunk restarts the reassembly instead of being refused, so the sequence
    // still ends in a single acknowledgement with no error.
    for (const Report& chunk : {kChunk0, kChunk0, kChunk1, kReceiverChunk2}) {
        mouse.ReceiveReport(Channel::Receiver, chunk);
    }
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(Ack(ReportError::None)));
    ASSERT_TRUE(mouse.Settings().macros[4].has_value());
}

TEST(VirtualMouse, BluetoothTakesTheMacroReportWhole) {
    VirtualMouse mouse = MouseOn({Channel::Bluetooth});
    // A lone first chunk makes no macro over Bluetooth, which takes the macro report whole.
    mouse.ReceiveReport(Channel::Bluetooth, kChunk0);
    EXPECT_FALSE(mouse.Settings().macros[4].has_value());
}

TEST(VirtualMouse, OwnButtonChangesAreAppliedAndReported) {
    const struct {
        std::string name;
        // Each case names the member function to call through a pointer, the value to pass and the
        // single status it must queue.
        bool (VirtualMouse::*select)(int);
        int value;
        MouseStatus status;
    } cases[] = {
        {"DPI stage 3", &VirtualMouse::SelectDpiStage, 3, {kStatusDpiStage, 3}},
        {"1000 Hz", &VirtualMouse::SelectPollingRate, 1000, {kStatusPollingRate, 1}},
        {"500 Hz", &VirtualMouse::SelectPollingRate, 500, {kStatusPollingRate, 2}},
        {"250 Hz", &VirtualMouse::SelectPollingRate, 250, {kStatusPollingRate, 4}},
        {"125 Hz", &VirtualMouse::SelectPollingRate, 125, {kStatusPollingRate, 8}},
        {"effect 5", &VirtualMouse::SelectLightEffect, 5, {kStatusLightEffect, 0x50}},
    };
    // Polling statuses carry 1000 divided by the rate, so 1000 Hz gives 1 and 125 Hz gives 8; the
    // light effect sits in the high four bits, effect 5 giving 0x50.
    for (const auto& change : cases) {
        VirtualMouse mouse = MouseOn({Channel::Receiver});
        ASSERT_TRUE((mouse.*change.select)(change.value)) << change.name;
        EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(change.status)) << change.name;
    }

    // Stage 3 by button matches profile dpiStage 2 and 250 Hz matches pollingRate 1, so the
    // profile's values are not the ones the buttons select.
    VirtualMouse mouse = MouseOn({Channel::Receiver});
    mouse.SelectDpiStage(3);
    mouse.SelectPollingRate(250);
    mouse.SelectLightEffect(5);
    auto profile = DefaultProfile();
    profile->dpiStage = 2;
    profile->pollingRate = 1;
    profile->lightMode = 5;
    EXPECT_THAT(mouse.DifferencesFrom(*profile), IsEmpty());
}

TEST(VirtualMouse, RefusesButtonChangesItCannotMake) {
    VirtualMouse mouse = MouseOn({Channel::Receiver});
    // Stages 0 and 9, a 300 Hz rate and effect 16, which does not fit the four bits that carry the
    // effect, are each refused with false, queue nothing and leave the defaults.
    EXPECT_FALSE(mouse.SelectDpiStage(0));
    EXPECT_FALSE(mouse.SelectDpiStage(9));
    EXPECT_FALSE(mouse.SelectPollingRate(300));
    EXPECT_FALSE(mouse.SelectLightEffect(16));
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), IsEmpty());
    EXPECT_THAT(mouse.DifferencesFrom(*DefaultProfile()), IsEmpty());
}

TEST(VirtualMouse, StatusGoesOverTheCableWhenItIsIn) {
    VirtualMouse mouse = MouseOn({Channel::Receiver, Channel::Wired, Channel::Bluetooth});
    // With the cable in, the status goes over the cable only, not to the receiver that is also
    // plugged.
    mouse.SelectDpiStage(4);
    EXPECT_THAT(mouse.TakeStatus(Channel::Wired), ElementsAre(MouseStatus{kStatusDpiStage, 4}));
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), IsEmpty());

    mouse.Unplug(Channel::Wired);
    // Unplugging the cable queues a battery status on the receiver; draining it leaves only the
    // DPI status to compare.
    mouse.TakeStatus(Channel::Receiver);
    mouse.SelectDpiStage(5);
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(MouseStatus{kStatusDpiStage, 5}));
    // Bluetooth hears nothing while the receiver carries the status.
    EXPECT_THAT(mouse.TakeStatus(Channel::Bluetooth), IsEmpty());
}

TEST(VirtualMouse, SilentMouseNeitherHearsNorSpeaksOverTheRadio) {
    VirtualMouse mouse = MouseOn({Channel::Receiver});
    // A silent mouse ignores reports on the receiver and queues nothing there, so pollingCode
    // keeps its starting value of 1.
    mouse.SetSilent(true);
    auto profile = DefaultProfile();
    // Profile pollingRate 0 becomes pollingCode 8 once it is applied over the cable.
    profile->pollingRate = 0;
    mouse.ReceiveReport(Channel::Receiver, BuildPollingRateReport(*profile));
    mouse.BatteryTick();
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), IsEmpty());
    EXPECT_EQ(mouse.Settings().pollingCode, 1);

    mouse.Plug(Channel::Wired);
    mouse.ReceiveReport(Channel::Wired, BuildPollingRateReport(*profile));
    EXPECT_EQ(mouse.Settings().pollingCode, 8);
    // The cable acknowledges nothing; its only status is the battery, charging at 80 percent
    // because the cable is in.
    EXPECT_THAT(mouse.TakeStatus(Channel::Wired), ElementsAre(Battery(BatteryState::Charging, 80)));

    mouse.Unplug(Channel::Wired);
    // The unplug came while silent and queued nothing on the receiver, so the one status below is
    // the tick's.
    mouse.SetSilent(false);
    mouse.BatteryTick();
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(Battery(BatteryState::Discharging, 80)));
}

TEST(VirtualMouse, AMouseSilencedAtTheNextRadioReportLosesThatReport) {
    VirtualMouse mouse = MouseOn({Channel::Wired, Channel::Receiver});
    // Arms silence for the next report that arrives over the radio; reports over the cable do not
    // trigger it.
    mouse.SilenceAtNextRadioReport();
    auto profile = DefaultProfile();
    profile->pollingRate = 0;
    mouse.ReceiveReport(Channel::Wired, BuildPollingRateReport(*profile));
    EXPECT_EQ(mouse.Settings().pollingCode, 8) << "the cable is not the radio";
    mouse.Unplug(Channel::Wired);
    mouse.TakeStatus(Channel::Receiver);
    // Until that report arrives the mouse is still heard, so the tick's battery status reaches the
    // receiver.
    mouse.BatteryTick();
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(Battery(BatteryState::Discharging, 80)))
        << "heard until the report comes";

    profile->pollingRate = 1;
    // This report trips the silence: it is neither applied nor acknowledged, and the following
    // tick queues nothing.
    mouse.ReceiveReport(Channel::Receiver, BuildPollingRateReport(*profile));
    mouse.BatteryTick();
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), IsEmpty()) << "neither acknowledged nor a battery status";
    EXPECT_EQ(mouse.Settings().pollingCode, 8);

    // Only SetSilent(false) ends the silence; the same report then applies, pollingRate 1 giving
    // code 4.
    mouse.SetSilent(false);
    mouse.ReceiveReport(Channel::Receiver, BuildPollingRateReport(*profile));
    EXPECT_EQ(mouse.Settings().pollingCode, 4);
}

TEST(VirtualMouse, CableChargesUntilFull) {
    VirtualMouse mouse = MouseOn({Channel::Receiver});
    // Setting the percent queues a discharging status on the receiver before the cable goes in;
    // 101 is refused at the end.
    ASSERT_TRUE(mouse.SetBatteryPercent(98));
    mouse.Plug(Channel::Wired);
    // Plugging queues charging at 98 on the cable; the three ticks raise it to 99 and then 100,
    // where the state turns to charged and stays there.
    mouse.BatteryTick();
    mouse.BatteryTick();
    mouse.BatteryTick();
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(Battery(BatteryState::Discharging, 98)));
    EXPECT_THAT(mouse.TakeStatus(Channel::Wired),
                ElementsAre(Battery(BatteryState::Charging, 98), Battery(BatteryState::Charging, 99),
                            Battery(BatteryState::Charged, 100), Battery(BatteryState::Charged, 100)));

    mouse.Unplug(Channel::Wired);
    // Unplugging reports the full battery over the receiver as discharging.
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), ElementsAre(Battery(BatteryState::Discharging, 100)));
    EXPECT_FALSE(mouse.SetBatteryPercent(101));
}

TEST(VirtualMouse, ChargingCanStartWithoutTheCable) {
    VirtualMouse mouse = MouseOn({Channel::Receiver});
    ASSERT_TRUE(mouse.SetBatteryPercent(58));
    // Charging switches without the cable, and each switch queues a status at the unchanged
    // percent.
    mouse.SetCharging(true);
    mouse.SetCharging(false);
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver),
                ElementsAre(Battery(BatteryState::Discharging, 58), Battery(BatteryState::Charging, 58),
                            Battery(BatteryState::Discharging, 58)));
    // Bytes gives the status as four bytes; the value's low byte, the state, comes before its high
    // byte, the percent 58 (0x3A).
    EXPECT_EQ(Battery(BatteryState::Discharging, 58).Bytes(), (std::array<std::uint8_t, 4>{0x86, 0x40, 0x01, 0x3A}));
}

TEST(VirtualMouse, UnpluggedChannelHearsNothingAndDropsWhatItHadQueued) {
    VirtualMouse mouse = MouseOn({Channel::Receiver});
    mouse.SelectDpiStage(3);
    // Unplugging drops the DPI status queued before it, and the full-resend report sent to the
    // unplugged channel is never counted.
    mouse.Unplug(Channel::Receiver);
    mouse.ReceiveReport(Channel::Receiver, BuildFullResendReport());
    EXPECT_THAT(mouse.TakeStatus(Channel::Receiver), IsEmpty());
    EXPECT_EQ(mouse.Settings().fullResends, 0);
}

}  // namespace
}  // namespace orvex::sim
