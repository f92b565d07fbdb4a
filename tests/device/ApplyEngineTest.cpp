/*
 * Tests ApplyEngine, which sends the profile sections that differ from the applied copy to the
 * mouse as reports. The sink and the UI write every action into one shared journal, so the order
 * of sends, saves, watchdog and indicator changes can be compared as a single list. The fixture's
 * session starts with the default profile current and taken as applied, and with no full apply
 * pending, so an apply without edits sends nothing. Edits go through the session lock, as the
 * window's would. The sink can give chosen reports another delivery outcome, or run code in the
 * middle of a send.
 */
#include "device/model/ApplyEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/model/SettingsReports.h"
#include "support/Hex.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What an apply did, in order: sends ("send 05", "send 09 button 5"), saves, and the effects on
// the watchdog and the busy indicator.
using Journal = std::vector<std::string>;

// Macro reports are told apart by the button number in byte 2, so several macros can be checked in
// order; every other report is named by its first byte in two hex digits, so first byte 0x05 gives
// "send 05". The longest entry, "send 09 button 255", fits the 32-byte buffer.
std::string SendEntry(std::span<const std::uint8_t> report) {
    char text[32];
    if (HasCommand(report, ReportCommand::Macro)) {
        std::snprintf(text, sizeof text, "send 09 button %u", report[2]);
    } else {
        std::snprintf(text, sizeof text, "send %02X", report[0]);
    }
    return text;
}

class JournalSink final : public ReportSink {
public:
    explicit JournalSink(Journal& journal) : journal_(journal) {}
    // The entry and the bytes are recorded before the hook runs and before the outcome is looked
    // up, so a hook that edits the profile cannot change what this send carried.
    ReportDelivery SendReport(std::span<const std::uint8_t> report) override {
        const std::string entry = SendEntry(report);
        journal_.push_back(entry);
        sent.emplace_back(report.begin(), report.end());
        if (duringSend) {
            // std::exchange clears the hook before calling it, so it runs only once even if it
            // triggers another send.
            std::exchange(duringSend, nullptr)();
        }
        const auto exception = deliveries.find(entry);
        // The outcome is looked up by journal entry; for example {"send 04", Unconfirmed} marks
        // only the DPI report.
        return exception == deliveries.end() ? ReportDelivery::Confirmed : exception->second;
    }
    std::vector<Report> sent;
    // What becomes of the reports of these journal entries; every other report is confirmed.
    std::map<std::string, ReportDelivery> deliveries;
    // Runs once, in the middle of the next send, as the user-interface thread could.
    std::function<void()> duringSend;

private:
    Journal& journal_;
};

class JournalUi final : public ApplyUi {
public:
    explicit JournalUi(Journal& journal) : journal_(journal) {}
    void StopReceiverWatchdog() override { journal_.push_back("stop watchdog"); }
    void StartReceiverWatchdog(std::chrono::milliseconds interval) override {
        journal_.push_back("start watchdog " + std::to_string(interval.count()));
    }
    void ShowApplyRing(bool visible) override { journal_.push_back(visible ? "ring shown" : "ring hidden"); }
    void ShowNotConfirmed(bool notConfirmed) override {
        journal_.push_back(notConfirmed ? "not confirmed" : "all confirmed");
    }

private:
    Journal& journal_;
};

class ApplyEngineTest : public ::testing::Test {
protected:
    // The applied copy starts equal to the current profile and no full apply is pending, so every
    // test starts from a state in which nothing differs.
    ApplyEngineTest() {
        auto access = session_.Lock();
        access.SelectCurrent(profile_.get());
        access.TakeCurrentAsApplied();
        access.SetFullApplyPending(false);
    }

    void Edit(const std::function<void(ProfileRecord&)>& edit) {
        const auto access = session_.Lock();
        edit(*access.Current());
    }
    void RequestFullApply() { session_.Lock().SetFullApplyPending(true); }

    // The sends of the journal.
    [[nodiscard]] Journal Sends() const {
        Journal sends;
        std::copy_if(journal_.begin(), journal_.end(), std::back_inserter(sends),
                     [](const std::string& entry) { return entry.starts_with("send"); });
        return sends;
    }
    // The whole journal is cleared, not only the sends, so the next apply is checked from an empty
    // list.
    Journal TakeSends() {
        Journal sends = Sends();
        journal_.clear();
        return sends;
    }

    Journal journal_;
    std::unique_ptr<ProfileRecord> profile_ = test::DefaultProfile();
    ProfileSession session_{[this] { journal_.push_back("save"); }};
    bool asleep_ = false;
    // Members are initialised in declaration order: journal_ comes before the sink and the UI that
    // bind to it, and engine_ comes last because it refers to session_, sink_ and ui_.
    JournalSink sink_{journal_};
    JournalUi ui_{journal_};
    // The lambda reads asleep_ on each apply, so setting asleep_ later in a test changes what the
    // next apply does.
    ApplyEngine engine_{session_, sink_, ui_, [this] { return asleep_; }};
};

TEST_F(ApplyEngineTest, AFullApplySendsEverySectionInWireOrderThenRearmsSavesAndCopies) {
    // Macros are assigned to button 9 before button 3, yet they are expected in button order, 3
    // then 9.
    test::AssignMacro(*profile_, 9, test::kExampleMacro);
    test::AssignMacro(*profile_, 3, test::kExampleMacro);
    profile_->buttons[6].macroLoopCount = 5;  // macro data on a button that plays no macro
    RequestFullApply();

    engine_.ApplyChanges();

    // Before any send the watchdog is stopped and the ring shown; after the last report the
    // watchdog restarts with 6000 ms, then the store is saved, the confirmation state is shown,
    // and the ring is hidden last.
    EXPECT_THAT(journal_, ElementsAre("stop watchdog", "ring shown", "send 0C", "send 04", "send 05", "send 06",
                                      "send 08", "send 09 button 3", "send 09 button 9", "start watchdog 6000",
                                      "save", "all confirmed", "ring hidden"));
    EXPECT_EQ(sink_.sent, FullApplyReports(*profile_));
    const auto access = session_.Lock();
    EXPECT_FALSE(access.FullApplyPending());
    // memcmp compares the whole record byte for byte, padding included, so the applied copy must
    // be an exact copy of the profile.
    EXPECT_EQ(std::memcmp(&access.Applied(), profile_.get(), sizeof(ProfileRecord)), 0);
}

TEST_F(ApplyEngineTest, WithoutChangesNothingIsSentButTheStoreIsSavedAndTheWatchdogRearmed) {
    engine_.ApplyChanges();
    EXPECT_THAT(journal_,
                ElementsAre("stop watchdog", "ring shown", "start watchdog 6000", "save", "all confirmed", "ring hidden"));
}

TEST_F(ApplyEngineTest, OnlyTheChangedSectionsAreSent) {
    struct EditCase {
        std::string what;
        std::function<void(ProfileRecord&)> edit;
        Journal sends;
    };
    // The name and moveMode send no report. Macro data on a button without a macro sends only the
    // 08 report, while a macro change also sends that button's 09 report.
    const EditCase cases[] = {
        {"the name", [](ProfileRecord& p) { p.name[0] = u'Z'; }, {}},
        {"moveMode", [](ProfileRecord& p) { p.moveMode = 1; }, {}},
        {"the lighting colour", [](ProfileRecord& p) { p.lightColor = 0x00FF00; }, {"send 05"}},
        {"a macro on button 5", [](ProfileRecord& p) { test::AssignMacro(p, 5, test::kExampleMacro); },
         {"send 08", "send 09 button 5"}},
        {"the macro of button 5", [](ProfileRecord& p) { p.buttons[4].macroEvents[0].delay = 40; },
         {"send 08", "send 09 button 5"}},
        {"macro data of a button without a macro", [](ProfileRecord& p) { p.buttons[6].macroLoopCount = 4; },
         {"send 08"}},
        {"stage, polling rate and effect", [](ProfileRecord& p) {
             p.dpiStage = 0;
             p.pollingRate = 1;
             p.lightMode = 2;
         },
         {"send 04", "send 05", "send 06"}},
    };
    // The cases run in order on the same profile, each applied before the next, and TakeSends
    // empties the journal between them.
    for (const EditCase& change : cases) {
        Edit(change.edit);
        engine_.ApplyChanges();
        EXPECT_EQ(TakeSends(), change.sends) << change.what;
    }
}

// A report the mouse does not have leaves its section to be sent again by the next apply, which
// also sends what was edited meanwhile; the applied copy holds what was sent. The user is told
// of an unconfirmed report, not of one the channel does not carry.
TEST_F(ApplyEngineTest, SectionsTheMouseDoesNotHaveAreSentAgainByTheNextApply) {
    struct ShortfallCase {
        std::string what;
        bool fullApply;
        std::string missed;  // the journal entry of the report the mouse does not have
        ReportDelivery delivery;
        std::string told;
        Journal nextSends;  // after an edit of the lighting colour
    };
    // In each case the next apply sends the missed section again together with 05 for the colour
    // edit; an unconfirmed 0C preamble makes the whole full apply go out again.
    const ShortfallCase cases[] = {
        {"an unconfirmed DPI report", false, "send 04", ReportDelivery::Unconfirmed, "not confirmed",
         {"send 04", "send 05"}},
        {"an unconfirmed macro of a full apply", true, "send 09 button 5", ReportDelivery::Unconfirmed,
         "not confirmed", {"send 05", "send 09 button 5"}},
        {"an unconfirmed full-resend preamble", true, "send 0C", ReportDelivery::Unconfirmed, "not confirmed",
         {"send 0C", "send 04", "send 05", "send 06", "send 08", "send 09 button 5"}},
        {"a polling rate not carried", false, "send 06", ReportDelivery::NotCarried, "all confirmed",
         {"send 05", "send 06"}},
    };
    for (const ShortfallCase& c : cases) {
        // Each case starts from a profile with a macro on button 5 that is taken as applied, so
        // only the edits below and any full-apply request are pending.
        test::AssignMacro(*profile_, 5, test::kExampleMacro);
        session_.Lock().TakeCurrentAsApplied();
        Edit([](ProfileRecord& p) {
            // (x + 1) % 8 and (x + 1) % 4 always differ from x, so the DPI and polling-rate
            // sections are changed in every case.
            p.dpiStage = (p.dpiStage + 1) % 8;
            p.pollingRate = (p.pollingRate + 1) % 4;
        });
        if (c.fullApply) {
            RequestFullApply();
        }
        sink_.deliveries = {{c.missed, c.delivery}};
        engine_.ApplyChanges();
        EXPECT_THAT(journal_, ::testing::Contains(c.told)) << c.what;
        EXPECT_EQ(std::memcmp(&session_.Lock().Applied(), profile_.get(), sizeof(ProfileRecord)), 0)
            << c.what << ": the applied copy is what was sent";
        // Only an unconfirmed report leaves changes not on the mouse; a report the channel does
        // not carry does not.
        EXPECT_EQ(session_.ChangesNotOnMouse(), c.delivery == ReportDelivery::Unconfirmed)
            << c.what << ": not yet on the mouse";
        journal_.clear();

        sink_.deliveries.clear();
        Edit([](ProfileRecord& p) { p.lightColor += 1; });
        engine_.ApplyChanges();
        EXPECT_EQ(Sends(), c.nextSends) << c.what;
        EXPECT_THAT(journal_, ::testing::Contains("all confirmed")) << c.what;
        EXPECT_FALSE(session_.ChangesNotOnMouse()) << c.what;
        journal_.clear();

        // A third apply with no edits sends nothing, which shows the resend cleared the pending
        // section.
        engine_.ApplyChanges();
        EXPECT_THAT(TakeSends(), IsEmpty()) << c.what << ": confirmed sections are not sent again";
    }
}

TEST_F(ApplyEngineTest, WhileTheMouseSleepsNothingHappensAtAll) {
    Edit([](ProfileRecord& p) { p.lightColor = 0x00FF00; });
    RequestFullApply();
    asleep_ = true;

    engine_.ApplyChanges();

    // Not even the watchdog or the ring is touched, and the request and the edit stay pending for
    // a later apply.
    EXPECT_THAT(journal_, IsEmpty());
    const auto access = session_.Lock();
    EXPECT_TRUE(access.FullApplyPending());
    EXPECT_NE(access.Applied().lightColor, 0x00FF00u);
}

TEST_F(ApplyEngineTest, AnEditMadeDuringTheSendGoesOutWithTheNextApply) {
    Edit([](ProfileRecord& p) { p.dpiStage = 0; });
    // The hook edits the colour while the DPI report is on its way.
    sink_.duringSend = [this] { Edit([](ProfileRecord& p) { p.lightColor = 0x0000FF; }); };

    engine_.ApplyChanges();
    // Only 04 goes out, because the colour edit came after the engine had taken what to send.
    EXPECT_THAT(TakeSends(), ElementsAre("send 04"));
    EXPECT_EQ(session_.Lock().Applied().dpiStage, 0);

    engine_.ApplyChanges();
    EXPECT_THAT(TakeSends(), ElementsAre("send 05"));
    // The next apply sends 05 with the colour set during the earlier send.
    EXPECT_EQ(sink_.sent.back(), BuildLightingReport(*profile_));
}

TEST_F(ApplyEngineTest, AFullApplyRequestedDuringTheSendStaysPending) {
    RequestFullApply();
    sink_.duringSend = [this] { RequestFullApply(); };

    engine_.ApplyChanges();
    // The request made during the send survives the apply that took the earlier request.
    EXPECT_TRUE(session_.Lock().FullApplyPending());
    journal_.clear();

    engine_.ApplyChanges();
    EXPECT_EQ(Sends().front(), "send 0C");
    EXPECT_FALSE(session_.Lock().FullApplyPending());
}

// However a profile without a left click came to be current, the mouse keeps one: the button
// report it is sent gives button 1 its factory left click.
TEST_F(ApplyEngineTest, NoButtonReportSentLeavesTheMouseWithoutALeftClick) {
    Edit(test::TurnEveryButtonOff);
    engine_.ApplyChanges();
    ASSERT_THAT(Sends(), ElementsAre("send 08"));
    // Bytes 3 to 8 of the only report sent, the button report, must hold these six bytes, which
    // the comment above names as button 1's factory left click.
    EXPECT_EQ(Report(sink_.sent[0].begin() + 3, sink_.sent[0].begin() + 9), test::HexBytes("02 00 00 01 00 00"));
}

TEST_F(ApplyEngineTest, WithoutACurrentProfileNothingIsSentOrSaved) {
    session_.Lock().SelectCurrent(nullptr);
    engine_.ApplyChanges();
    // Without a current profile the watchdog and the ring still go through their cycle, but
    // nothing is sent or saved and no confirmation state is shown.
    EXPECT_THAT(journal_, ElementsAre("stop watchdog", "ring shown", "start watchdog 6000", "ring hidden"));
}

}  // namespace
}  // namespace orvex
