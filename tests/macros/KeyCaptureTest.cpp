// What a key field takes from the hook's events while it has the focus: the last key pressed or
// released, each key once and by the field alone, and Escape giving the old key back.

#include "macros/KeyCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "macros/HookFunctionTable.h"
#include "macros/KeyUsages.h"
#include "support/XkbLayouts.h"

namespace orvex::macros {
namespace {

using ::testing::ElementsAreArray;
using Outcome = KeyCapture::Outcome;
using namespace usages;

// Virtual-key codes as the hook passes them in wParam.
constexpr platform::WParam kTab = 0x09;
constexpr platform::WParam kEscape = 0x1B;
constexpr platform::WParam kLeftShift = 0xA0;
constexpr platform::WParam kLeftCtrl = 0xA2;

// One hook key event: the virtual key and whether it is a release.
struct KeyEvent {
    platform::WParam virtualKey;
    bool released;
};
KeyEvent Down(platform::WParam virtualKey) { return {virtualKey, false}; }
KeyEvent Up(platform::WParam virtualKey) { return {virtualKey, true}; }

class KeyCaptureTest : public ::testing::Test {
protected:
    // A release is sent with lParam kHookKeyReleased, a press with 0.
    KeyCapture::Result Take(const KeyEvent& event) {
        return capture_.Take(event.virtualKey, event.released ? kHookKeyReleased : 0);
    }

    // One capture over the US layout serves every case; each case begins it again.
    KeyCapture capture_{test::XkbLayout("us")};
};

TEST_F(KeyCaptureTest, TheFieldTakesEachKeyOnceAndEscapeGivesTheOldKeyBack) {
    struct Case {
        const char* story;
        std::vector<KeyEvent> events;  // after the field gained the focus showing K
        std::vector<Outcome> outcomes;
        std::uint8_t key;  // the field's key afterwards
        bool changed;      // what the end of the capture reports
    };
    // Tab and Shift releases are ignored when their press came before Begin. Escape cancels, and
    // everything after it is ignored until End. Pressing the old key K again ends with changed
    // false.
    const std::vector<Case> cases{
        {"a key pressed and released", {Down('A'), Up('A')}, {Outcome::Taken, Outcome::Taken}, kUsageA, true},
        {"a modifier pressed alone", {Down(kLeftCtrl), Up(kLeftCtrl)}, {Outcome::Taken, Outcome::Taken}, kUsageLeftCtrl, true},
        {"the last key event wins", {Down(kLeftCtrl), Down('A'), Up('A'), Up(kLeftCtrl)},
         {Outcome::Taken, Outcome::Taken, Outcome::Taken, Outcome::Taken}, kUsageLeftCtrl, true},
        {"the release of the Tab that moved the focus into the field", {Up(kTab)}, {Outcome::Ignored}, kUsageK, false},
        {"Tab pressed in the field, then the Shift of the Shift+Tab that moved the focus in released",
         {Down(kTab), Up(kTab), Up(kLeftShift)}, {Outcome::Taken, Outcome::Taken, Outcome::Ignored}, kUsageTab, true},
        {"Escape, with what follows it on the way",
         {Down('A'), Up('A'), Down(kEscape), Up(kEscape), Down('A')},
         {Outcome::Taken, Outcome::Taken, Outcome::Cancelled, Outcome::Ignored, Outcome::Ignored}, kUsageK, false},
        {"the key it had", {Down('K'), Up('K')}, {Outcome::Taken, Outcome::Taken}, kUsageK, false},
    };
    for (const Case& test : cases) {
        // Every case starts with the field showing K.
        capture_.Begin(kUsageK);
        std::vector<Outcome> outcomes;
        std::uint8_t key = kUsageK;
        for (const KeyEvent& event : test.events) {
            const KeyCapture::Result result = Take(event);
            outcomes.push_back(result.outcome);
            // Ignored events leave the key alone, but Cancelled does not; in the Escape case it
            // reports K, the old key, which is why that case ends on K.
            key = result.outcome == Outcome::Ignored ? key : result.key;
        }
        EXPECT_THAT(outcomes, ElementsAreArray(test.outcomes)) << test.story;
        EXPECT_EQ(key, test.key) << test.story;
        // End tells the field whether its key changed; for example, it is false after K itself was
        // pressed.
        EXPECT_EQ(capture_.End(), test.changed) << test.story;
    }
}

// Events are ignored before Begin and after End, and a second End returns false.
TEST_F(KeyCaptureTest, NothingIsTakenOutsideTheCapture) {
    EXPECT_EQ(Take(Down('A')).outcome, Outcome::Ignored) << "before the field had the focus";
    capture_.Begin(kUsageK);
    EXPECT_TRUE(capture_.IsCapturing());
    EXPECT_EQ(Take(Down('A')).outcome, Outcome::Taken);
    // True because A replaced K.
    EXPECT_TRUE(capture_.End());
    EXPECT_FALSE(capture_.IsCapturing());
    EXPECT_EQ(Take(Up('A')).outcome, Outcome::Ignored) << "after the field lost the focus";
    EXPECT_EQ(Take(Down('B')).outcome, Outcome::Ignored) << "after the field lost the focus";
    EXPECT_FALSE(capture_.End()) << "the capture has ended already";
}

}  // namespace
}  // namespace orvex::macros
