// Recording the hook's events into the editor's working copy: decoding, the repeat filter, the
// three delay modes on the virtual clock, the size limit, insertion after a selected action,
// and key capture.

#include "macros/MacroRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "macros/HookFunctionTable.h"
#include "macros/KeyUsages.h"
#include "platform/fake/VirtualClock.h"
#include "support/XkbLayouts.h"

namespace orvex {

// Lets gtest print a MacroEvent as {code, action, delay}; int{} keeps the 8-bit fields from
// printing as characters.
void PrintTo(const MacroEvent& event, std::ostream* out) {
    *out << "{" << int{event.code} << ", " << int{event.action} << ", " << event.delay << "}";
}

namespace macros {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Outcome = MacroRecorder::Outcome;
using namespace usages;

// Expected events: a press or release of a usage, with the delay that follows it.
MacroEvent Down(std::uint8_t code, std::uint16_t delay) { return {code, kActionPressed, delay}; }
MacroEvent Up(std::uint8_t code, std::uint16_t delay) { return {code, kActionReleased, delay}; }

// A working copy holding events.
MacroWorkingCopy CopyOf(const std::vector<MacroEvent>& events, int selectedAction = -1) {
    // events is a fixed array, so the vector must fit in it; only count marks how many slots are
    // used.
    MacroWorkingCopy copy;
    std::copy(events.begin(), events.end(), copy.events.begin());
    copy.count = static_cast<int>(events.size());
    // -1 means no action is selected.
    copy.selectedAction = selectedAction;
    return copy;
}

std::vector<MacroEvent> EventsOf(const MacroWorkingCopy& copy) {
    // Only the counted prefix; slots past count are checked separately where a test needs them.
    return {copy.events.begin(), copy.events.begin() + copy.count};
}

class MacroRecorderTest : public ::testing::Test {
protected:
    // The record button: the copy is prepared and the recording starts.
    void Start(DelayMode mode = DelayMode::Recorded, std::uint16_t defaultDelay = 10) {
        mode_ = mode;
        MacroRecorder::PrepareRecording(copy_);
        recorder_.StartRecording(defaultDelay);
    }

    // Passes the stored mode and the shared copy each time.
    Outcome Hook(platform::WParam wParam, platform::LParam lParam) {
        return recorder_.HandleHookEvent(wParam, lParam, mode_, copy_).outcome;
    }
    Outcome KeyDown(platform::WParam virtualKey) { return Hook(virtualKey, 0); }
    Outcome KeyUp(platform::WParam virtualKey) { return Hook(virtualKey, kHookKeyReleased); }

    // Types each character's key (press, then release) with pause between every two events.
    void Type(const std::string& keys, std::chrono::milliseconds pause) {
        for (const char key : keys) {
            // The pause comes before every event, the first press included; "AB" at 30ms advances
            // the clock 120ms over four events.
            clock_.AdvanceBy(pause);
            KeyDown(static_cast<platform::WParam>(key));
            clock_.AdvanceBy(pause);
            KeyUp(static_cast<platform::WParam>(key));
        }
    }

    platform::fake::VirtualClock clock_;
    // A second recorder built on this same history sees what this one recorded.
    RecorderHistory history_;
    MacroRecorder recorder_{clock_, test::XkbLayout("us"), history_};
    MacroWorkingCopy copy_;
    DelayMode mode_ = DelayMode::Recorded;
};

// Worked numbers: the 400ms before A's press is dropped; A's press gets 120, the time to the next
// event; the 70000ms after A's release exceed 16 bits and become 65535; B's press gets 1; the
// newest event keeps 10.
TEST_F(MacroRecorderTest, RecordedPausesFollowTheClockAndTheNewestEventKeepsTen) {
    clock_.AdvanceBy(5000ms);
    Start();
    clock_.AdvanceBy(400ms);  // before the first event: no event to hold it
    KeyDown('A');
    clock_.AdvanceBy(120ms);
    KeyUp('A');
    clock_.AdvanceBy(70'000ms);
    KeyDown('B');
    clock_.AdvanceBy(1ms);
    KeyUp('B');
    EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(kUsageA, 120), Up(kUsageA, 65535), Down(kUsageB, 1), Up(kUsageB, 10)));
}

TEST_F(MacroRecorderTest, EachDelayModeSetsThePauses) {
    struct Case {
        DelayMode mode;
        std::uint16_t defaultDelay;
        std::vector<MacroEvent> expected;
    };
    // With 30ms pauses, Recorded keeps 30, Default uses the given 50 and None uses 10; in every
    // mode the last event keeps 10.
    const std::vector<Case> cases{
        {DelayMode::Recorded, 50, {Down(kUsageA, 30), Up(kUsageA, 30), Down(kUsageB, 30), Up(kUsageB, 10)}},
        {DelayMode::Default, 50, {Down(kUsageA, 50), Up(kUsageA, 50), Down(kUsageB, 50), Up(kUsageB, 10)}},
        {DelayMode::None, 50, {Down(kUsageA, 10), Up(kUsageA, 10), Down(kUsageB, 10), Up(kUsageB, 10)}},
    };
    for (const Case& test : cases) {
        copy_ = {};
        Start(test.mode, test.defaultDelay);
        Type("AB", 30ms);
        recorder_.StopRecording();
        EXPECT_THAT(EventsOf(copy_), ElementsAreArray(test.expected)) << static_cast<int>(test.mode);
    }
}

TEST_F(MacroRecorderTest, TheTickWrapsWithoutAHugePause) {
    // The clock starts 40ms before the tick's low 32 bits wrap; the 100ms after the press cross
    // that point, and the delay still comes out as 100.
    clock_.AdvanceTo(platform::Clock::TimePoint(std::chrono::milliseconds(0xFFFF'FFFFLL - 40)));
    Start();
    KeyDown('A');
    clock_.AdvanceBy(100ms);  // the low 32 bits of the tick wrap meanwhile
    KeyUp('A');
    EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(kUsageA, 100), Up(kUsageA, 10)));
}

TEST_F(MacroRecorderTest, DecodesMouseButtonsAndKeys) {
    struct Case {
        platform::WParam wParam;
        platform::LParam lParam;
        MacroEvent expected;
    };
    // Buttons decode to usages 241 to 245. A plain button message's lParam is not read (7 on a
    // left release still gives 241), while an extra-button message tells its button by lParam.
    const std::vector<Case> cases{
        {kHookLeftButtonDown, 0, Down(241, 10)},
        {kHookLeftButtonUp, 7, Up(241, 10)},
        {kHookRightButtonDown, 0, Down(242, 10)},
        {kHookRightButtonUp, 0, Up(242, 10)},
        {kHookMiddleButtonDown, 0, Down(243, 10)},
        {kHookMiddleButtonUp, 0, Up(243, 10)},
        {kHookExtraButtonDown, kHookSecondExtraButton, Down(244, 10)},
        {kHookExtraButtonUp, kHookSecondExtraButton, Up(244, 10)},
        {kHookExtraButtonDown, kHookFirstExtraButton, Down(245, 10)},
        {kHookExtraButtonUp, kHookFirstExtraButton, Up(245, 10)},
        // An extra-button message naming neither button reads as a key without a usage.
        {kHookExtraButtonDown, 0, Down(0, 10)},
        {kHookExtraButtonUp, 5, Up(0, 10)},
        {'A', 0, Down(kUsageA, 10)},
        {'A', kHookKeyReleased, Up(kUsageA, 10)},
        {0xA2, 0, Down(kUsageLeftCtrl, 10)},  // left Ctrl
        {0x11, 0, Down(0, 10)},               // the generic Ctrl has no usage
    };
    for (const Case& test : cases) {
        copy_ = {};
        Start(DelayMode::None);
        // Every case is recorded, the ones with usage 0 included.
        EXPECT_EQ(Hook(test.wParam, test.lParam), Outcome::Recorded);
        EXPECT_THAT(EventsOf(copy_), ElementsAre(test.expected)) << test.wParam << ", " << test.lParam;
        recorder_.StopRecording();
    }
}

TEST_F(MacroRecorderTest, RepeatedEventsCountOnceAcrossRecordingsAndRecorders) {
    Start(DelayMode::None);
    EXPECT_EQ(KeyDown('A'), Outcome::Recorded);
    // Presses repeat while a key is held, and only the first of them is recorded.
    EXPECT_EQ(KeyDown('A'), Outcome::Ignored);  // the held key repeats
    EXPECT_EQ(KeyDown('A'), Outcome::Ignored);
    EXPECT_EQ(KeyUp('A'), Outcome::Recorded);
    EXPECT_EQ(KeyDown('A'), Outcome::Recorded);  // pressed again after the release
    EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(kUsageA, 10), Up(kUsageA, 10), Down(kUsageA, 10)));
    recorder_.StopRecording();

    // Another editor's recording starts with the same event the last one ended with.
    MacroRecorder other(clock_, test::XkbLayout("us"), history_);
    MacroWorkingCopy otherCopy;
    other.StartRecording(10);
    // The new recorder shares history_, whose last event was A's press, so that press is ignored
    // once more, while B passes.
    EXPECT_EQ(other.HandleHookEvent('A', 0, DelayMode::None, otherCopy).outcome, Outcome::Ignored);
    EXPECT_EQ(other.HandleHookEvent('B', 0, DelayMode::None, otherCopy).outcome, Outcome::Recorded);
    EXPECT_THAT(EventsOf(otherCopy), ElementsAre(Down(kUsageB, 10)));
}

TEST_F(MacroRecorderTest, RecordingWithNothingSelectedReplacesTheMacro) {
    // Ten old events, with nothing selected.
    copy_ = CopyOf(std::vector<MacroEvent>(10, Down(kUsageC, 300)));
    Start(DelayMode::None);
    // With nothing selected, preparing empties the copy and turns inserting off.
    EXPECT_EQ(copy_.count, 0);
    EXPECT_FALSE(copy_.inserting);
    Type("A", 5ms);
    EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(kUsageA, 10), Up(kUsageA, 10)));
    EXPECT_EQ(copy_.events[2], MacroEvent{}) << "the old events are cleared, not only uncounted";
}

// The run goes in after the selected action; the wait before its first event is the pause
// after the selected action, and the actions behind the run keep their pauses.
TEST_F(MacroRecorderTest, InsertsAfterTheSelectedAction) {
    // Action 2, Down(21, 300), is selected.
    copy_ = CopyOf({Down(20, 100), Up(20, 200), Down(21, 300), Up(21, 400), Down(22, 500)}, 2);
    Start();
    EXPECT_TRUE(copy_.inserting);
    clock_.AdvanceBy(900ms);
    KeyDown('A');
    clock_.AdvanceBy(40ms);
    KeyUp('A');
    // The 900ms measured after the selected press replaces its 300; A's press takes the 40ms to
    // its release; the newest event, A's release, keeps 10; Up(21,400) and Down(22,500) move back
    // two places.
    EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(20, 100), Up(20, 200), Down(21, 900), Down(kUsageA, 40), Up(kUsageA, 10),
                                             Up(21, 400), Down(22, 500)));
    EXPECT_EQ(copy_.selectedAction, 4) << "the newest event is selected";
    // The position just after the newest event.
    EXPECT_EQ(copy_.insertIndex, 5);
}

TEST_F(MacroRecorderTest, StopsAtTheSizeLimit) {
    struct Case {
        const char* name;
        std::vector<MacroEvent> before;
        int selectedAction;
        Outcome expected;
        int countAfter;
    };
    // The limit is 46 units; an event counts one unit, or two if its delay exceeds 1280. 45 events
    // plus B make 46 (RecordedFull); with 46 already there, B is dropped; 23 events of 1281 count
    // 46; at 1280 they count 23, and B makes 24.
    const std::vector<Case> cases{
        {"the 46th event fills the macro", std::vector<MacroEvent>(45, Down(kUsageC, 10)), 44, Outcome::RecordedFull, 46},
        {"44 events leave room for more", std::vector<MacroEvent>(44, Down(kUsageC, 10)), 43, Outcome::Recorded, 45},
        {"46 events: dropped", std::vector<MacroEvent>(46, Down(kUsageC, 10)), 45, Outcome::DroppedFull, 46},
        {"23 long pauses are 46 units: dropped", std::vector<MacroEvent>(23, Down(kUsageC, 1281)), 2, Outcome::DroppedFull, 23},
        {"a pause of 1280 counts once", std::vector<MacroEvent>(23, Down(kUsageC, 1280)), 2, Outcome::Recorded, 24},
    };
    for (const Case& test : cases) {
        copy_ = CopyOf(test.before, test.selectedAction);
        // Otherwise the repeat filter would ignore B as a repeat of the previous case's B press.
        history_ = {};  // each case presses B first
        Start(DelayMode::None);
        EXPECT_EQ(KeyDown('B'), test.expected) << test.name;
        EXPECT_EQ(copy_.count, test.countAfter) << test.name;
        recorder_.StopRecording();
    }
}

TEST_F(MacroRecorderTest, AMeasuredLongPauseCountsTowardsTheLimit) {
    // 43 one-unit events, with the last one, action 42, selected and Recorded mode measuring the
    // pauses.
    copy_ = CopyOf(std::vector<MacroEvent>(43, Down(kUsageC, 10)), 42);
    Start();
    clock_.AdvanceBy(2000ms);
    // 2000ms exceeds 1280, so event 42 now counts two: 44 units, plus A's press makes 45.
    EXPECT_EQ(KeyDown('A'), Outcome::Recorded);  // 43 units before; the pause makes event 42 count twice
    EXPECT_EQ(copy_.Units(), 45);
    clock_.AdvanceBy(2000ms);
    // The next 2000ms lands on A's press, which now counts two: 47 units with A's release.
    EXPECT_EQ(KeyUp('A'), Outcome::Recorded);  // 45 units before
    EXPECT_EQ(copy_.Units(), 47);
    // 47 units are past the limit, so B is dropped and count stays 45.
    EXPECT_EQ(KeyDown('B'), Outcome::DroppedFull);
    EXPECT_EQ(copy_.count, 45);
}

TEST_F(MacroRecorderTest, AfterAStopEventsStillQueuedAreNotRecorded) {
    Start(DelayMode::None);
    Type("A", 5ms);
    recorder_.StopRecording();
    EXPECT_FALSE(recorder_.IsRecording());
    EXPECT_EQ(KeyDown('B'), Outcome::Ignored);
    EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(kUsageA, 10), Up(kUsageA, 10)));
    // After the stop, the shared history's last event tick reads 0, and B's ignored press did not
    // change it.
    EXPECT_EQ(history_.lastEventTick, 0u);
}

TEST_F(MacroRecorderTest, KeyCaptureNamesTheKeyOfTheSelectedAction) {
    // Action 1, the release with usage 20, is selected.
    copy_ = CopyOf({Down(20, 300), Up(20, 10)}, 1);
    recorder_.StartKeyCapture(copy_);
    struct Case {
        platform::WParam wParam;
        platform::LParam lParam;
        std::uint8_t usage;
    };
    // Presses and releases alike; the last one wins.
    for (const Case& test : std::vector<Case>{
             {'B', 0, kUsageB}, {0xA2, 0, kUsageLeftCtrl}, {0xA2, kHookKeyReleased, kUsageLeftCtrl}, {0x11, 0, 0}}) {
        // Each captured key replaces the usage of the selected action, which keeps its release
        // action and delay 10; the generic Ctrl 0x11 has no usage and writes 0.
        const MacroRecorder::Result result = recorder_.HandleHookEvent(test.wParam, test.lParam, mode_, copy_);
        EXPECT_EQ(result.outcome, Outcome::KeyCaptured);
        EXPECT_EQ(result.capturedUsage, test.usage) << test.wParam;
        EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(20, 300), Up(test.usage, 10))) << test.wParam;
    }

    // Without a selected action only the key is named.
    copy_.selectedAction = -1;
    // C is reported, but the copy keeps the 0 written by the last case.
    EXPECT_EQ(recorder_.HandleHookEvent('C', 0, mode_, copy_).capturedUsage, kUsageC);
    EXPECT_THAT(EventsOf(copy_), ElementsAre(Down(20, 300), Up(0, 10)));
}

TEST_F(MacroRecorderTest, EventsGoWhereTheLastRouteSendsThem) {
    EXPECT_EQ(KeyDown('A'), Outcome::Ignored) << "no route before a recording or a key field";

    recorder_.StartKeyCapture(copy_);
    Start(DelayMode::None);  // a recording takes the events from key capture
    EXPECT_EQ(KeyDown('B'), Outcome::Recorded);
    recorder_.StopRecording();
    // The stopped recording still holds the events, so they are neither recorded nor captured.
    EXPECT_EQ(KeyDown('C'), Outcome::Ignored) << "a stopped recording keeps the route";

    // A new key capture takes the route back.
    recorder_.StartKeyCapture(copy_);
    EXPECT_EQ(KeyDown('C'), Outcome::KeyCaptured);
}

}  // namespace
}  // namespace macros
}  // namespace orvex
