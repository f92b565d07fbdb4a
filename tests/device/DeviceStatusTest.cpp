/*
 * Tests how the mouse's status messages become actions: from HID code and value words, and from
 * notified Bluetooth bytes. It also tests the battery display chosen for each channel, and
 * FollowDeviceStatus, which writes a change made on the mouse into both the current profile and
 * the applied copy and then saves. The fixture's session has the default profile current and
 * applied, and it counts saves. Two tests build a session with a second callback that requests a
 * save instead, and check that a waiting save takes in later changes.
 */
#include "device/model/DeviceStatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "device/model/SectionFlags.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

using Decoded = std::optional<StatusAction>;

// The code word holds the marker in its low byte and the kind in its high byte, so 0x4086 is
// marker 0x86, kind 0x40.
struct HidCase {
    std::uint16_t codeWord;
    std::uint16_t value;
    Decoded expected;
};

TEST(DecodeHidStatus, KindsValueRangesAndDropRules) {
    // Traced examples: battery 0x3A01 gives state 1 from the low byte and 58 percent from the high
    // byte 0x3A. A DPI value of 1 to 8 gives stage 0 to 7. Polling values 1, 2, 4 and 8 give
    // indexes 3, 2, 1 and 0, and 3 also gives 0. A light-mode value gives bits 4 to 7, so 0x0FF5
    // gives 15. Settings-touched values run from 1 to 5. Presence value 1 means present and 2
    // means absent.
    const HidCase cases[] = {
        {0x4086, 0x3A01, BatteryStatus{1, 58}},
        {0x4086, 0x0003, BatteryStatus{3, 0}},
        {0x5086, 0x0000, Acknowledgement{true}},
        {0x5086, 0x0001, Acknowledgement{false}},
        {0x5086, 0x0100, Acknowledgement{true}},  // only the low byte counts
        {0x1086, 0x0003, DpiStageChanged{2}},
        {0x1086, 0x0008, DpiStageChanged{7}},
        {0x1086, 0x0000, std::nullopt},
        {0x1086, 0x0009, std::nullopt},
        {0x2086, 0x0001, PollingRateChanged{3}},
        {0x2086, 0x0002, PollingRateChanged{2}},
        {0x2086, 0x0004, PollingRateChanged{1}},
        {0x2086, 0x0008, PollingRateChanged{0}},
        {0x2086, 0x0003, PollingRateChanged{0}},
        {0x2086, 0x0000, std::nullopt},
        {0x2086, 0x0009, std::nullopt},
        {0x7086, 0x0040, LightModeChanged{4}},
        {0x7086, 0x0FF5, LightModeChanged{15}},
        {0x8086, 0x0001, DeviceSettingsTouched{}},
        {0x8086, 0x0005, DeviceSettingsTouched{}},
        {0x8086, 0x0000, std::nullopt},
        {0x8086, 0x0006, std::nullopt},
        {0x6086, 0x0000, std::nullopt},  // a kind with nothing to store or show
        {0x3086, 0x0001, std::nullopt},  // an unknown kind
        {0x9086, 0x0001, std::nullopt},  // above 0x9000
        {0x0F86, 0x0001, std::nullopt},  // below 0x1000
        {0x4087, 0x3A01, std::nullopt},  // wrong marker
        {0x7F00, 0x0001, PresenceChanged{true}},
        {0x7F00, 0x0002, PresenceChanged{false}},
        {0x7F00, 0x0000, std::nullopt},
        {0x7F00, 0x0003, std::nullopt},
    };
    for (const HidCase& c : cases) {
        // std::hex stays set on the stream, so both the code word and the value print in hex on
        // failure.
        EXPECT_EQ(DecodeHidStatus(c.codeWord, c.value), c.expected) << std::hex << c.codeWord << ' ' << c.value;
    }
}

TEST(DecodeBluetoothStatus, ReadsTheNotifiedBytesAndKeepsTheRawPollingValue) {
    struct BluetoothCase {
        std::vector<std::uint8_t> bytes;
        Decoded expected;
    };
    // The bytes are marker, kind, low value byte and high value byte, so {0x86, 0x40, 0x01, 0x39}
    // is state 1 at 0x39 = 57 percent. A polling value of 4 is kept raw, where HID would map it to
    // index 1.
    const BluetoothCase cases[] = {
        {{0x86, 0x20, 0x04, 0x00}, PollingRateChanged{4}},
        {{0x86, 0x20, 0x09, 0x00}, std::nullopt},
        {{0x86, 0x10, 0x03, 0x00, 0xEE}, DpiStageChanged{2}},  // bytes past the message are ignored
        {{0x86, 0x40, 0x01, 0x39}, BatteryStatus{1, 57}},
        {{0x86, 0x50, 0x00, 0x00}, Acknowledgement{true}},
        {{0x87, 0x40, 0x01, 0x39}, std::nullopt},
        {{0x00, 0x7F, 0x01, 0x00}, std::nullopt},  // no presence words here
        {{0x86, 0x90, 0x01, 0x00}, std::nullopt},
    };
    for (const BluetoothCase& c : cases) {
        const std::optional<StatusMessage> message = StatusMessage::FromBytes(c.bytes);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(DecodeBluetoothStatus(*message), c.expected) << testing::PrintToString(c.bytes);
    }
    // Fewer than four bytes, or none, make no message.
    EXPECT_FALSE(StatusMessage::FromBytes(std::vector<std::uint8_t>{0x86, 0x40, 0x01}).has_value());
    EXPECT_FALSE(StatusMessage::FromBytes({}).has_value());
}

TEST(StatusMessage, WordsAndBytesAgree) {
    // FromWords splits each word into low and high bytes, and CodeWord and Value join them back.
    const StatusMessage message = StatusMessage::FromWords(0x4086, 0x3A01);
    EXPECT_EQ(message.marker, 0x86);
    EXPECT_EQ(message.kind, 0x40);
    EXPECT_EQ(message.valueLow, 0x01);
    EXPECT_EQ(message.valueHigh, 0x3A);
    EXPECT_EQ(message.CodeWord(), 0x4086);
    EXPECT_EQ(message.Value(), 0x3A01);
}

TEST(BatteryDisplay, FollowsTheChannelAndTheCable) {
    using Mode = BatteryDisplay::Mode;
    struct DisplayCase {
        BatteryStatus status;
        bool wired;
        BatteryDisplay expected;
    };
    // On HID, a wired mouse in state 2 shows 100 percent whatever it reports, states 1 (wired) and
    // 3 show charging, and any percent above 100 is clamped. On Bluetooth, 101 percent gives
    // KeepPercent rather than a clamped value.
    const DisplayCase hidCases[] = {
        {{2, 100}, true, {Mode::Percent, 100}},
        {{2, 40}, true, {Mode::Percent, 100}},
        {{1, 40}, true, {Mode::Charging, 0}},
        {{3, 40}, true, {Mode::Charging, 0}},
        {{3, 40}, false, {Mode::Charging, 0}},
        {{1, 58}, false, {Mode::Percent, 58}},
        {{1, 120}, false, {Mode::Percent, 100}},
        {{2, 100}, false, {Mode::Percent, 100}},
    };
    for (const DisplayCase& c : hidCases) {
        EXPECT_EQ(HidBatteryDisplay(c.status, c.wired), c.expected)
            << int{c.status.state} << '/' << int{c.status.percent} << " wired " << c.wired;
    }
    EXPECT_EQ(BluetoothBatteryDisplay({2, 30}), (BatteryDisplay{Mode::Percent, 100}));
    EXPECT_EQ(BluetoothBatteryDisplay({3, 30}), (BatteryDisplay{Mode::Charging, 0}));
    EXPECT_EQ(BluetoothBatteryDisplay({1, 57}), (BatteryDisplay{Mode::Percent, 57}));
    EXPECT_EQ(BluetoothBatteryDisplay({1, 101}), (BatteryDisplay{Mode::KeepPercent, 0}));
}

class FollowDeviceStatusTest : public ::testing::Test {
protected:
    FollowDeviceStatusTest() {
        auto access = session_.Lock();
        access.SelectCurrent(profile_.get());
        access.TakeCurrentAsApplied();
    }

    // The sections in which the current profile differs from the applied copy, that is, what the
    // next apply would send.
    [[nodiscard]] SectionFlags Unapplied() {
        const auto access = session_.Lock();
        return DetectChanges(*access.Current(), access.Applied());
    }

    std::unique_ptr<ProfileRecord> profile_ = test::DefaultProfile();
    int saves_ = 0;
    ProfileSession session_{[this] { ++saves_; }};
};

TEST_F(FollowDeviceStatusTest, ChangesMadeOnTheMouseAreStoredAsAppliedAndSaved) {
    struct FollowCase {
        std::uint16_t codeWord;
        std::uint16_t value;
        std::function<bool(const ProfileRecord&)> holds;
    };
    // Value 0x0003 sets stage 2, 0x0004 sets polling index 1 and 0x0050 sets light mode 5;
    // settings-touched changes no checked field but must still store and save.
    const FollowCase cases[] = {
        {0x1086, 0x0003, [](const ProfileRecord& p) { return p.dpiStage == 2; }},
        {0x2086, 0x0004, [](const ProfileRecord& p) { return p.pollingRate == 1; }},
        {0x7086, 0x0050, [](const ProfileRecord& p) { return p.lightMode == 5; }},
        {0x8086, 0x0002, [](const ProfileRecord&) { return true; }},
    };
    for (const FollowCase& c : cases) {
        saves_ = 0;
        const Decoded action = DecodeHidStatus(c.codeWord, c.value);
        ASSERT_TRUE(action.has_value()) << std::hex << c.codeWord;
        EXPECT_TRUE(FollowDeviceStatus(session_, *action));
        EXPECT_TRUE(c.holds(*profile_)) << std::hex << c.codeWord;
        // The applied copy takes the same change, so the mouse's own change is not sent back to
        // it.
        EXPECT_EQ(Unapplied(), SectionFlags{}) << "the next apply sends nothing back";
        EXPECT_EQ(saves_, 1);
    }
}

// The mouse holds what it reported, not the user's edits that were not applied yet: those still
// go out with the next apply, in the section of the change as in any other.
TEST_F(FollowDeviceStatusTest, EditsNotYetAppliedStayToBeSentWhenTheMouseReportsAChange) {
    profile_->lightColor = 0x00FF00;
    profile_->dpiValue[1] = 100;
    EXPECT_TRUE(FollowDeviceStatus(session_, DpiStageChanged{4}));
    EXPECT_EQ(profile_->dpiStage, 4);
    // Only the reported stage goes into the applied copy; the colour and the DPI value edited
    // earlier still differ, so both sections stay flagged even though the stage now agrees.
    const SectionFlags unapplied = Unapplied();
    EXPECT_TRUE(unapplied.lighting);
    EXPECT_TRUE(unapplied.dpi);
    const auto access = session_.Lock();
    EXPECT_EQ(access.Applied().dpiStage, 4);
    EXPECT_NE(access.Applied().lightColor, 0x00FF00U);
    EXPECT_NE(access.Applied().dpiValue[1], 100);
}

// The window's session hands the save to the thread that saves; nothing is written on the
// thread of the tail, and the lock is free again when the request is made.
TEST(ProfileSessionTest, ATailWithASavingThreadRequestsTheSaveInsteadOfSaving) {
    auto profile = test::DefaultProfile();
    int saves = 0;
    int requests = 0;
    ProfileSession* self = nullptr;
    // The second callback requests a save instead of saving; it takes the lock through self, which
    // is set after construction because the lambda needs the session's address.
    ProfileSession session([&saves] { ++saves; }, [&] {
        ++requests;
        self->RunLocked([] {});  // would never return if the tail still held the lock
    });
    self = &session;
    session.Lock().SelectCurrent(profile.get());

    EXPECT_TRUE(FollowDeviceStatus(session, DpiStageChanged{3}));
    EXPECT_EQ(profile->dpiStage, 3);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(saves, 0);
    // The save runs only when SaveStore is called, here standing in for the saving thread.
    session.SaveStore();
    EXPECT_EQ(saves, 1);
}

// A flood of changes from the mouse while a save waits costs no further save; a change after
// the save has started gets one of its own.
TEST(ProfileSessionTest, ASaveStillWaitingTakesTheChangesMadeMeanwhile) {
    auto profile = test::DefaultProfile();
    std::vector<int> savedStages;
    int requests = 0;
    ProfileSession* self = nullptr;
    // The save records the stage that is current when it runs, not the one at the time it was
    // requested.
    ProfileSession session([&] { savedStages.push_back(self->Lock().Current()->dpiStage); }, [&] { ++requests; });
    self = &session;
    session.Lock().SelectCurrent(profile.get());

    // Five changes while the save waits make a single request, and that save writes the last
    // stage, 5.
    for (std::int32_t stage = 1; stage <= 5; ++stage) {
        EXPECT_TRUE(FollowDeviceStatus(session, DpiStageChanged{stage}));
    }
    EXPECT_EQ(requests, 1);
    session.SaveStore();
    EXPECT_EQ(savedStages, std::vector<int>{5});

    // Once the save has run, a new change makes a new request.
    EXPECT_TRUE(FollowDeviceStatus(session, DpiStageChanged{2}));
    EXPECT_EQ(requests, 2);
    session.SaveStore();
    EXPECT_EQ(savedStages, (std::vector<int>{5, 2}));
}

TEST_F(FollowDeviceStatusTest, OtherStatusAndAMissingProfileLeaveEverythingAlone) {
    profile_->lightColor = 0x00FF00;
    // Battery, acknowledgement and presence change no setting, so nothing is stored or saved.
    for (const StatusAction& action : std::vector<StatusAction>{BatteryStatus{1, 50}, Acknowledgement{true},
                                                                PresenceChanged{true}}) {
        EXPECT_FALSE(FollowDeviceStatus(session_, action));
    }
    session_.Lock().SelectCurrent(nullptr);
    EXPECT_FALSE(FollowDeviceStatus(session_, DpiStageChanged{1}));
    EXPECT_EQ(saves_, 0);
    // The lighting edit is still not in the applied copy, and saves_ stays at 0.
    EXPECT_TRUE(DetectChanges(*profile_, session_.Lock().Applied()).lighting);
}

}  // namespace
}  // namespace orvex
