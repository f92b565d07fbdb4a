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
    bool resendLighting;  // the mouse did not confirm the lighting section's last send
    bool editsAwait;
    bool mouseLacks;
};

void PrintTo(const WaitingCase& row, std::ostream* out) { *out << row.name; }

class WaitingForTheMouseTest : public SessionEditTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingForTheMouseTest, SaysWhatTheMouseHasNotGot) {
    const WaitingCase& row = GetParam();
    SelectProfile();
    session_.EditCurrent(row.edit);
    SectionFlags resend;
    resend.lighting = row.resendLighting;
    session_.Lock().SetResendSections(resend);
    EXPECT_EQ(session_.EditsAwaitMouse(), row.editsAwait);
    EXPECT_EQ(session_.MouseLacksChanges(), row.mouseLacks);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WaitingForTheMouseTest,
    ::testing::Values(WaitingCase{"Nothing", [](ProfileRecord&) {}, false, false, false},
                      WaitingCase{"ADpiStage", [](ProfileRecord& p) { p.dpiValue[2] = 201; }, false, true, true},
                      WaitingCase{"AButton", [](ProfileRecord& p) { p.buttons[4].assignment = kKindMacro; }, false,
                                  true, true},
                      WaitingCase{"TheMovementModeNoReportCarries", [](ProfileRecord& p) { p.moveMode = 1; }, false,
                                  false, false},
                      WaitingCase{"AnUnconfirmedSection", [](ProfileRecord&) {}, true, false, true}),
    [](const ::testing::TestParamInfo<WaitingCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace orvex
