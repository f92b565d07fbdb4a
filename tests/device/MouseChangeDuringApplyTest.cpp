// A change made with the mouse's own buttons while an apply sends a different value of the same
// setting: the apply engine against the virtual mouse on the cable, with the mouse's status
// messages heard as the window hears them (decoded and followed), at chosen moments of the send.
// Whichever way the two meet, the mouse, the applied copy and the current profile must end
// holding the same thing, and the mouse's change, the later of the two, wins.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/model/ApplyEngine.h"
#include "device/model/DeviceStatus.h"
#include "device/model/ProfileSession.h"
#include "device/model/SectionFlags.h"
#include "device/model/SettingsReports.h"
#include "sim/VirtualMouse.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

using ::testing::IsEmpty;

// The profile's polling-rate index of each rate the mouse offers.
constexpr std::int32_t kIndexOf250Hz = 1;
constexpr std::int32_t kIndexOf1000Hz = 3;

// The virtual mouse behind the cable: every report is written to it and confirmed. Around one
// report of a chosen command, the test makes the mouse change a setting itself, or hears what
// the mouse has said so far.
class MouseOnTheCable final : public ReportSink {
public:
    struct Moment {
        ReportCommand during = ReportCommand::PollingRate;
        std::function<void()> beforeTheMouseHasIt;  // within the send, before the mouse has the report
        std::function<void()> afterTheMouseHasIt;   // within the send, once it has
    };

    MouseOnTheCable() {
        mouse.Plug(sim::Channel::Wired);
        mouse.TakeStatus(sim::Channel::Wired);  // the battery status of plugging in
    }

    ReportDelivery SendReport(std::span<const std::uint8_t> report) override {
        const std::optional<Moment> now = HasCommand(report, moment.during) ? std::optional(moment) : std::nullopt;
        if (now && now->beforeTheMouseHasIt) {
            now->beforeTheMouseHasIt();
        }
        mouse.ReceiveReport(sim::Channel::Wired, report);
        sent.emplace_back(report.begin(), report.end());
        if (now && now->afterTheMouseHasIt) {
            now->afterTheMouseHasIt();
        }
        return ReportDelivery::Confirmed;
    }

    sim::VirtualMouse mouse;
    Moment moment;
    std::vector<Report> sent;
};

class RecordingApplyUi final : public ApplyUi {
public:
    void StopReceiverWatchdog() override {}
    void StartReceiverWatchdog(std::chrono::milliseconds) override {}
    void ShowApplyRing(bool) override {}
    void ShowNotConfirmed(bool unconfirmed) override { notConfirmed = unconfirmed; }
    std::optional<bool> notConfirmed;
};

class MouseChangeDuringApplyTest : public ::testing::Test {
protected:
    // The mouse holds the profile: a full apply has gone out.
    MouseChangeDuringApplyTest() {
        session_.Lock().SelectCurrent(profile_.get());
        engine_.ApplyChanges();
        EXPECT_THAT(cable_.mouse.DifferencesFrom(*profile_), IsEmpty());
        cable_.sent.clear();
    }

    // The window decodes and follows every status the mouse has sent over the cable so far.
    void HearTheMouse() {
        for (const sim::MouseStatus& status : cable_.mouse.TakeStatus(sim::Channel::Wired)) {
            const StatusMessage message = *StatusMessage::FromBytes(status.Bytes());
            const std::optional<StatusAction> action = DecodeHidStatus(message.CodeWord(), message.Value());
            ASSERT_TRUE(action.has_value());
            FollowDeviceStatus(session_, *action);
        }
    }

    void Edit(const std::function<void(ProfileRecord&)>& edit) { edit(*session_.Lock().Current()); }

    // The mouse, the applied copy and the current profile hold the same settings.
    void ExpectAllAgree(const std::string& what) {
        const ProfileRecord applied = session_.Lock().Applied();
        EXPECT_THAT(cable_.mouse.DifferencesFrom(applied), IsEmpty()) << what << ": the mouse holds the applied copy";
        EXPECT_EQ(DetectChanges(*profile_, applied), SectionFlags{}) << what << ": the profile is what was applied";
    }

    std::unique_ptr<ProfileRecord> profile_ = test::DefaultProfile();
    ProfileSession session_{[] {}};
    MouseOnTheCable cable_;
    RecordingApplyUi ui_;
    ApplyEngine engine_{session_, cable_, ui_, [] { return false; }};
};

// The user picks 250 Hz and applies; the mouse is switched to 1000 Hz with its own button at a
// moment of that apply, and the window hears it then or later.
TEST_F(MouseChangeDuringApplyTest, APollingRateChangedOnTheMouseDuringTheApplyWins) {
    struct RaceCase {
        std::string what;
        MouseOnTheCable::Moment moment;
        bool heardAfterTheApply = false;
    };
    const auto changeOnTheMouse = [this] { cable_.mouse.SelectPollingRate(1000); };
    const auto changeAndHear = [&] {
        changeOnTheMouse();
        HearTheMouse();
    };
    const RaceCase cases[] = {
        {"changed and heard while an earlier report of the apply goes out",
         {ReportCommand::Dpi, changeAndHear, nullptr}},
        {"changed just before the polling report reaches the mouse, heard while it goes out",
         {ReportCommand::PollingRate, changeOnTheMouse, [this] { HearTheMouse(); }}},
        {"changed once the mouse has the polling report, heard while it goes out",
         {ReportCommand::PollingRate, nullptr, changeAndHear}},
        {"changed once the mouse has the polling report, heard after the apply",
         {ReportCommand::PollingRate, nullptr, changeOnTheMouse}, true},
    };
    for (const RaceCase& race : cases) {
        cable_.mouse.SelectPollingRate(500);
        HearTheMouse();
        Edit([](ProfileRecord& p) {
            p.pollingRate = kIndexOf250Hz;
            p.dpiStage = (p.dpiStage + 1) % 8;
        });
        cable_.moment = race.moment;

        engine_.ApplyChanges();
        if (race.heardAfterTheApply) {
            HearTheMouse();
        }

        EXPECT_EQ(cable_.mouse.Settings().pollingCode, 1) << race.what << ": the mouse runs at 1000 Hz";
        EXPECT_EQ(profile_->pollingRate, kIndexOf1000Hz) << race.what << ": the profile follows the mouse";
        ExpectAllAgree(race.what);
        EXPECT_EQ(ui_.notConfirmed, false) << race.what;
        cable_.moment = {};
    }
}

// The same for the DPI report: the stage changed on the mouse while the user's new DPI values go
// out is kept, and the mouse ends with both.
TEST_F(MouseChangeDuringApplyTest, AStageChangedOnTheMouseWhileTheDpiReportGoesOutIsKeptWithTheEdits) {
    Edit([](ProfileRecord& p) {
        p.dpiStage = 0;
        p.dpiValue[1] = 150;
    });
    cable_.moment = {ReportCommand::Dpi, [this] { cable_.mouse.SelectDpiStage(4); }, [this] { HearTheMouse(); }};

    engine_.ApplyChanges();

    EXPECT_EQ(profile_->dpiStage, 3);
    EXPECT_EQ(profile_->dpiValue[1], 150);
    EXPECT_EQ(cable_.mouse.Settings().dpi.currentStage, 4);
    ExpectAllAgree("stage 4 on the mouse");
}

// A mouse that changes the setting again during every send of its report cannot be brought to a
// known state by this apply: after a few sends the page says so, and the next apply sends the
// section again.
TEST_F(MouseChangeDuringApplyTest, AMouseThatChangesTheSettingDuringEverySendLeavesItUnconfirmed) {
    Edit([](ProfileRecord& p) { p.pollingRate = kIndexOf250Hz; });
    int rate = 0;
    constexpr int kRates[] = {1000, 500, 125};
    cable_.moment = {ReportCommand::PollingRate, nullptr, [&] {
                         cable_.mouse.SelectPollingRate(kRates[rate++ % 3]);
                         HearTheMouse();
                     }};

    engine_.ApplyChanges();

    EXPECT_EQ(ui_.notConfirmed, true);
    EXPECT_EQ(cable_.sent.size(), 3u) << "the polling report, sent three times";
    cable_.moment = {};
    cable_.sent.clear();

    engine_.ApplyChanges();
    ASSERT_EQ(cable_.sent.size(), 1u);
    EXPECT_EQ(cable_.sent.front(), BuildPollingRateReport(*profile_));
    EXPECT_EQ(ui_.notConfirmed, false);
    ExpectAllAgree("the next apply");
}

}  // namespace
}  // namespace orvex
