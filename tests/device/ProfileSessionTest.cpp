// The shared profile state: what an edit leaves behind, and what the session says waits for the
// mouse.

#include "device/model/ProfileSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/Profiles.h"

namespace orvex {
namespace {

class SessionEditTest : public ::testing::Test {
protected:
    void SelectProfile() {
        ProfileSession::Access access = session_.Lock();
        access.SelectCurrent(profile_.get());
        access.TakeCurrentAsApplied();
    }

    // What the session asked for, in order: "save" and "changed".
    std::vector<std::string> journal_;
    std::unique_ptr<ProfileRecord> profile_ = test::DefaultProfile();
    ProfileSession session_{[this] { journal_.emplace_back("save"); }, {}, [this] { journal_.emplace_back("changed"); }};
};

TEST_F(SessionEditTest, AnEditIsSavedAndToldAsAChange) {
    EXPECT_FALSE(session_.EditCurrent([](ProfileRecord& profile) { profile.dpiStage = 5; })) << "nothing to edit";
    EXPECT_TRUE(journal_.empty());

    SelectProfile();
    EXPECT_TRUE(session_.EditCurrent([](ProfileRecord& profile) { profile.dpiStage = 5; }));
    EXPECT_EQ(profile_->dpiStage, 5);
    EXPECT_EQ(journal_, (std::vector<std::string>{"save", "changed"}));
}

struct WaitingCase {
    const char* name;
    std::function<void(ProfileRecord& current)> edit;
    bool lightingResent;        // the lighting section waits to be sent again after the last apply
    bool lastApplyUnconfirmed;  // because the mouse did not confirm it (else its channel did not carry it)
    bool notOnMouse;
    bool mouseLacks;
};

void PrintTo(const WaitingCase& row, std::ostream* out) { *out << row.name; }

class WaitingForTheMouseTest : public SessionEditTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingForTheMouseTest, SaysWhatTheMouseHasNotGot) {
    const WaitingCase& row = GetParam();
    SelectProfile();
    session_.EditCurrent(row.edit);
    {
        ProfileSession::Access access = session_.Lock();
        SectionFlags resend;
        resend.lighting = row.lightingResent;
        access.SetResendSections(resend);
        access.SetLastApplyUnconfirmed(row.lastApplyUnconfirmed);
    }
    EXPECT_EQ(session_.ChangesNotOnMouse(), row.notOnMouse);
    EXPECT_EQ(session_.MouseLacksChanges(), row.mouseLacks);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WaitingForTheMouseTest,
    ::testing::Values(
        WaitingCase{"Nothing", [](ProfileRecord&) {}, false, false, false, false},
        WaitingCase{"ADpiStage", [](ProfileRecord& p) { p.dpiValue[2] = 201; }, false, false, true, true},
        WaitingCase{"AButton", [](ProfileRecord& p) { p.buttons[4].assignment = kKindMacro; }, false, false, true,
                    true},
        WaitingCase{"TheMovementModeNoReportCarries", [](ProfileRecord& p) { p.moveMode = 1; }, false, false, false,
                    false},
        WaitingCase{"AnUnconfirmedSection", [](ProfileRecord&) {}, true, true, true, true},
        WaitingCase{"ASectionTheChannelDidNotCarry", [](ProfileRecord&) {}, true, false, false, true}),
    [](const ::testing::TestParamInfo<WaitingCase>& row) { return std::string(row.param.name); });

// Edits left unsent by an earlier run wait until the start's full apply takes them.
TEST_F(SessionEditTest, EditsLeftUnsentByAnEarlierRunWaitForTheFullApply) {
    SelectProfile();
    {
        ProfileSession::Access access = session_.Lock();
        access.SetFullApplyPending(true);
        access.SetUnsentFromEarlierRun(true);
    }
    EXPECT_TRUE(session_.ChangesNotOnMouse());
    EXPECT_TRUE(session_.MouseLacksChanges());
    session_.Lock().SetFullApplyPending(true);
    EXPECT_TRUE(session_.ChangesNotOnMouse()) << "another full apply requested changes nothing";
    session_.Lock().SetFullApplyPending(false);
    EXPECT_FALSE(session_.ChangesNotOnMouse());
    EXPECT_FALSE(session_.MouseLacksChanges());
}

}  // namespace
}  // namespace orvex
