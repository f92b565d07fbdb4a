// The hook calls of recording and key capture, made through a table of fakes that log them,
// and the window's own keys and mouse buttons standing in where the library cannot report them.

#include "macros/HookCalls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/HookFunctionTable.h"
#include "macros/KeyTranslation.h"
#include "support/XkbLayouts.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/UserInput.h"

namespace orvex::platform {

// Compares id, wParam and lParam so the gmock matchers can check received messages against
// HookEvent values; it sits in platform so argument-dependent lookup finds it for Message.
bool operator==(const Message& left, const Message& right) {
    return left.id == right.id && left.wParam == right.wParam && left.lParam == right.lParam;
}

// Lets gtest print a mismatching message as {id, wParam, lParam}.
void PrintTo(const Message& message, std::ostream* out) {
    *out << "{" << message.id << ", " << message.wParam << ", " << message.lParam << "}";
}

}  // namespace orvex::platform

namespace orvex::macros {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using toolkit::MouseButton;

// What the fake entries log and answer; one test at a time uses them.
struct FakeLibrary {
    // Each fake entry appends its name here, with its argument in parentheses when it takes one
    // (e.g. "enablehook(1)"), so a test can compare the exact call sequence.
    std::vector<std::string> calls;
    // Returned by the fake install entry; a test sets 0 to play a library that cannot install its
    // hook.
    int installResult = 1;
    // A copy of the window description handed to the install entry, so a test can later call its
    // post callback as the library would.
    HookWindow installedWindow{};
};
// Set by the fixture's constructor and cleared by its destructor; the fake entries reach the log
// only through it, so they may be called only while a fixture exists.
FakeLibrary* library = nullptr;

int Log(const std::string& call) {
    library->calls.push_back(call);
    return 1;
}
// Formats the call as name(argument): Log("enablehook", 1) logs "enablehook(1)" and returns 1.
int Log(const std::string& name, int argument) { return Log(name + "(" + std::to_string(argument) + ")"); }

// Entries follow the declaration order of HookFunctionTable; every entry except the install entry
// answers 1.
const HookFunctionTable kFakeTable{
    [] { return Log("installmousehook"); },
    [] { return Log("removemousehook"); },
    [](int enable) { return Log("enablemousehook", enable); },
    [](const HookWindow* window) {
        // Logs first, then keeps the window and answers installResult, so a failed installation
        // still shows up as a call.
        Log("installhook");
        library->installedWindow = *window;
        return library->installResult;
    },
    [] { return Log("removehook"); },
    [](int enable) { return Log("enablehook", enable); },
    [](int enable) { return Log("mousewheelenable", enable); },
};

// A message as the window receives it from the hook, whether the library posted it or the window
// relayed its own input.
platform::Message HookEvent(platform::WParam wParam, platform::LParam lParam) { return {kHookEventMessage, wParam, lParam}; }

class HookCallsTest : public toolkit::test::ToolkitTest {
protected:
    // The fake is connected before any test body builds a HookCalls, and disconnected only after
    // the test's HookCalls objects are gone.
    HookCallsTest() { library = &fake_; }
    ~HookCallsTest() override { library = nullptr; }

    // By default the fake screen says the desktop hook sees the window's input; tests that need
    // the other situation override this.
    void SetUp() override {
        Open(window_);
        screen_.SetDesktopHookSeesWindowInput(true);
    }

    // The hook events the window received since the last call.
    std::vector<platform::Message> Received() {
        // Runs pending loop work first so that messages posted to the window have arrived.
        loop_.RunPending();
        std::vector<platform::Message> events;
        // The predicate is true for every message, so the window's list is emptied and the next
        // call sees only later messages; messages that are not hook events are dropped unread.
        std::erase_if(window_.messages, [&](const platform::Message& message) {
            if (message.id == kHookEventMessage) {
                events.push_back(message);
            }
            return true;
        });
        return events;
    }

    // The user types the key at scanCode on the window: press, then release.
    void TypeKey(std::uint32_t scanCode) {
        // When the window relays its keys, pressing then releasing gives two hook events; for
        // example, scan code 0x1E gives 'A', then 'A' with kHookKeyReleased.
        user_.PressKey(window_, scanCode);
        user_.ReleaseKey(window_, scanCode);
    }
    // The mouse counterpart of TypeKey: one button pressed, then released.
    void ClickButton(MouseButton button) {
        user_.PressMouseButton(window_, button);
        user_.ReleaseMouseButton(window_, button);
    }

    FakeLibrary fake_;
    toolkit::test::RecordingWindow window_{"plain.xml"};
    // The US layout maps scan codes to the virtual keys that appear in the expected events.
    const platform::KeyboardLayout& layout_ = test::XkbLayout("us");
};

// Each case gets a new HookCalls and an emptied log, so only the trigger's own calls are compared;
// WindowDestroyed at the end of each case removes what the trigger installed before the next case
// runs.
TEST_F(HookCallsTest, EachTriggerMakesItsCallsInOrder) {
    struct Case {
        const char* trigger;
        std::function<void(HookCalls&)> act;
        std::vector<std::string> calls;
    };
    // Recording start installs only the keyboard hook; the mouse hook is only switched, off (0)
    // while the pointer is on the record button and on (1) when it leaves.
    const std::vector<Case> cases{
        {"recording starts", &HookCalls::RecordingStarted, {"installhook", "enablehook(1)", "mousewheelenable(0)"}},
        {"recording stops",
         &HookCalls::RecordingStopped,
         {"removehook", "removemousehook", "enablemousehook(0)", "enablehook(0)", "mousewheelenable(0)"}},
        {"pointer enters the record button", &HookCalls::PointerEnteredRecordButton, {"enablemousehook(0)"}},
        {"pointer leaves the record button", &HookCalls::PointerLeftRecordButton, {"enablemousehook(1)"}},
        {"key field focused", &HookCalls::KeyFieldFocused, {"installhook", "enablehook(1)"}},
        {"key field left", &HookCalls::KeyFieldLeft, {"removehook", "enablehook(0)"}},
        {"key field cancelled", &HookCalls::KeyFieldCancelled, {"removehook", "enablehook(0)"}},
        {"window destroyed", &HookCalls::WindowDestroyed, {"removehook"}},
    };
    for (const Case& test : cases) {
        HookCalls calls(kFakeTable, window_, layout_);
        fake_.calls.clear();
        test.act(calls);
        EXPECT_THAT(fake_.calls, ElementsAreArray(test.calls)) << test.trigger;
        calls.WindowDestroyed();
    }
}

TEST_F(HookCallsTest, TheLibraryPostsToTheWindow) {
    HookCalls calls(kFakeTable, window_, layout_);
    calls.RecordingStarted();
    // The install entry must have received a post callback, or the library could not reach the
    // window at all.
    ASSERT_NE(fake_.installedWindow.post, nullptr);
    // Posts through the stored callback and context as the library would; wParam 'A' with lParam 0
    // is a press.
    fake_.installedWindow.post(fake_.installedWindow.context, kHookEventMessage, 'A', 0);
    EXPECT_THAT(Received(), ElementsAre(HookEvent('A', 0)));
    // The library sees the window's display here (SetUp's default) and installed successfully, so
    // the window relays nothing itself.
    EXPECT_FALSE(calls.RelaysWindowInput());
}

// Destruction removes a keyboard hook that is still installed, but once RecordingStopped has
// removed it, destruction makes no further call.
TEST_F(HookCallsTest, AHookLeftInstalledIsRemovedWithTheCalls) {
    {
        HookCalls calls(kFakeTable, window_, layout_);
        calls.KeyFieldFocused();
        // Clearing here leaves only the calls that destruction makes.
        fake_.calls.clear();
    }
    EXPECT_THAT(fake_.calls, ElementsAre("removehook"));

    fake_.calls.clear();
    {
        HookCalls calls(kFakeTable, window_, layout_);
        calls.RecordingStarted();
        calls.RecordingStopped();
        fake_.calls.clear();
    }
    EXPECT_THAT(fake_.calls, IsEmpty());
}

// The window's own keys stand in for the library exactly when the library does not see them;
// either way they are kept from the window's controls while a key field captures.
TEST_F(HookCallsTest, TheWindowReportsItsOwnKeysOnlyWhereTheLibraryCannot) {
    // A default table has no entries and stands for a missing library.
    const HookFunctionTable noLibrary;
    struct Case {
        const char* situation;
        const HookFunctionTable& table;
        int installResult;
        bool windowOnHookDisplay;
        bool relayed;
    };
    // Only the first case leaves the work to the library: it installs (result 1) and sees the
    // window's display. A failed install, a window off that display, or no library each make the
    // window relay.
    const std::vector<Case> cases{
        {"the library records the window's display", kFakeTable, 1, true, false},
        {"the window is not on the recorded display", kFakeTable, 1, false, true},
        {"the library cannot record", kFakeTable, 0, true, true},
        {"no library", noLibrary, 1, true, true},
    };
    for (const Case& test : cases) {
        // Set before KeyFieldFocused, because that call makes the install call.
        fake_.installResult = test.installResult;
        screen_.SetDesktopHookSeesWindowInput(test.windowOnHookDisplay);
        HookCalls calls(test.table, window_, layout_);
        calls.KeyFieldFocused();
        EXPECT_EQ(calls.RelaysWindowInput(), test.relayed) << test.situation;
        // The A position.
        EXPECT_TRUE(toolkit::UserInput::KeyEvent(window_, {0x1E, false})) << test.situation << ": a control saw the press";
        // True for both the press and this release means the key event was held back from the
        // window's controls, which the capture does in all four cases.
        EXPECT_TRUE(toolkit::UserInput::KeyEvent(window_, {0x1E, true})) << test.situation << ": a control saw the release";
        // When the window relays, the press and release arrive as 'A', the release flagged with
        // kHookKeyReleased; otherwise the library reports them and the window posts nothing.
        const std::vector<platform::Message> expected =
            test.relayed ? std::vector{HookEvent('A', 0), HookEvent('A', kHookKeyReleased)} : std::vector<platform::Message>{};
        EXPECT_THAT(Received(), ElementsAreArray(expected)) << test.situation;
        // Ends the capture so the next case starts with none.
        calls.KeyFieldLeft();
    }
}

TEST_F(HookCallsTest, TheWindowReportsKeysAndButtonsAsTheLibraryWouldWhileRecording) {
    const HookFunctionTable noLibrary;
    HookCalls calls(noLibrary, window_, layout_);
    calls.RecordingStarted();
    // Shift is reported as left Shift (0xA0), and the 'A' pressed under it still as 'A', not as a
    // shifted character.
    user_.PressKey(window_, 0x2A);  // left Shift
    user_.PressKey(window_, 0x1E);
    // The third field marks an autorepeat: it is held back (true) but posted nowhere, so only one
    // press of 'A' appears below.
    EXPECT_TRUE(toolkit::UserInput::KeyEvent(window_, {0x1E, false, true})) << "a repeat is taken, not posted";
    user_.ReleaseKey(window_, 0x1E);
    user_.ReleaseKey(window_, 0x2A);
    // The extended scan code 0xE01D arrives as right Ctrl, 0xA3.
    TypeKey(0xE01D);  // right Ctrl
    // No button message appears in the expectation, because buttons are relayed only after the
    // pointer leaves the record button.
    ClickButton(MouseButton::Left);  // the click on the record button, before the pointer left it
    EXPECT_THAT(Received(), ElementsAre(HookEvent(0xA0, 0), HookEvent('A', 0), HookEvent('A', kHookKeyReleased),
                                        HookEvent(0xA0, kHookKeyReleased), HookEvent(0xA3, 0),
                                        HookEvent(0xA3, kHookKeyReleased)));

    calls.PointerLeftRecordButton();
    ClickButton(MouseButton::Right);
    ClickButton(MouseButton::Middle);
    // Back is expected as the second extra button and Forward, next, as the first.
    ClickButton(MouseButton::Back);
    ClickButton(MouseButton::Forward);
    EXPECT_THAT(Received(), ElementsAre(HookEvent(kHookRightButtonDown, 0), HookEvent(kHookRightButtonUp, 0),
                                        HookEvent(kHookMiddleButtonDown, 0), HookEvent(kHookMiddleButtonUp, 0),
                                        HookEvent(kHookExtraButtonDown, kHookSecondExtraButton),
                                        HookEvent(kHookExtraButtonUp, kHookSecondExtraButton),
                                        HookEvent(kHookExtraButtonDown, kHookFirstExtraButton),
                                        HookEvent(kHookExtraButtonUp, kHookFirstExtraButton)));

    // With the pointer back on the button, button relay stops, so the click that stops the
    // recording is not posted.
    calls.PointerEnteredRecordButton();
    ClickButton(MouseButton::Left);  // the click that stops the recording
    calls.RecordingStopped();
    // After the stop, keys are neither posted nor held back, as the last check shows.
    TypeKey(0x1E);
    EXPECT_THAT(Received(), IsEmpty());
    EXPECT_FALSE(toolkit::UserInput::KeyEvent(window_, {0x1E, false, false})) << "the window's controls get keys again";
}

// A key field relays keys but not buttons: the left click yields nothing, and F5's scan code 0x3F
// arrives as virtual key 0x74.
TEST_F(HookCallsTest, AKeyFieldTakesKeysButNoButtons) {
    const HookFunctionTable noLibrary;
    HookCalls calls(noLibrary, window_, layout_);
    calls.KeyFieldFocused();
    ClickButton(MouseButton::Left);
    TypeKey(0x3F);  // F5
    EXPECT_THAT(Received(), ElementsAre(HookEvent(0x74, 0), HookEvent(0x74, kHookKeyReleased)));
    calls.KeyFieldLeft();
    // Once the field is left, its keys are no longer relayed.
    TypeKey(0x3F);
    EXPECT_THAT(Received(), IsEmpty());
}

// The library may report the Escape that ends a capture before the window receives it; then
// it reaches the window's controls (where it would cancel the dialog) only once it came and went.
TEST_F(HookCallsTest, TheEscapeThatEndsACaptureActsOnNothingElseWhicheverComesFirst) {
    // Scan code of Escape.
    constexpr std::uint32_t kEscape = 0x01;
    // With windowFirst true, the window gets the Escape press before the library's report cancels
    // the capture; with false, the report comes first.
    for (const bool windowFirst : {true, false}) {
        HookCalls calls(kFakeTable, window_, layout_);
        calls.KeyFieldFocused();
        // The library sees the window here, so the capture only holds keys back and posts nothing,
        // as the final check confirms.
        ASSERT_FALSE(calls.RelaysWindowInput());
        if (windowFirst) {
            // A press during the capture is held back from the controls.
            EXPECT_TRUE(toolkit::UserInput::KeyEvent(window_, {kEscape, false}));
        }
        calls.KeyFieldCancelled();  // what the library reported ended the capture
        if (!windowFirst) {
            // A press arriving after the cancel is still held back as the Escape that ended the
            // capture, but any other key is not.
            EXPECT_TRUE(toolkit::UserInput::KeyEvent(window_, {kEscape, false})) << "the press came after";
            EXPECT_FALSE(toolkit::UserInput::KeyEvent(window_, {0x1E, false})) << "other keys are the controls'";
        }
        // The release is held back only when its press came after the cancel; with windowFirst
        // true, the result is false and the release reaches the controls.
        EXPECT_EQ(toolkit::UserInput::KeyEvent(window_, {kEscape, true}), !windowFirst) << windowFirst;
        // Once that Escape has come and gone, a new press reaches the controls.
        EXPECT_FALSE(toolkit::UserInput::KeyEvent(window_, {kEscape, false})) << "the next Escape is the window's";
        // No input observer remains on the window after either order.
        EXPECT_EQ(window_.InputObserver(), nullptr);
    }
    // Checked once after both orders: no hook event was posted in either.
    EXPECT_THAT(Received(), IsEmpty());
}

TEST_F(HookCallsTest, AKeypadKeyIsCapturedAsItsDigitOnlyWhereItTypedOne) {
    struct Case {
        std::uint32_t scanCode;
        bool digit;  // Num Lock on and Shift not held: the key typed its digit
        std::uint32_t virtualKey;
        std::uint8_t usage;
        const char* name;  // the language key that names it
    };
    // Each keypad scan code appears twice. When it typed its digit, it reports the numpad key
    // (0x4F gives 0x61, usage 89, "key_Num_1"); otherwise it reports the navigation key (0x4F
    // gives 0x23, usage 77, "key_End"). 0xE047 is the separate Home key.
    const Case cases[] = {
        {0x4F, true, 0x61, 89, "key_Num_1"}, {0x4F, false, 0x23, 77, "key_End"},
        {0x47, true, 0x67, 95, "key_Num_7"}, {0x47, false, 0x24, 74, "key_Home"},
        {0x52, true, 0x60, 98, "key_Num_0"}, {0x52, false, 0x2D, 73, "key_Insert"},
        {0x53, true, 0x6E, 99, "key_Num_."}, {0x53, false, 0x2E, 76, "key_Delete"},
        {0xE047, false, 0x24, 74, "key_Home"},  // the Home key beside the keypad
    };
    const HookFunctionTable noLibrary;
    HookCalls calls(noLibrary, window_, layout_);
    calls.KeyFieldFocused();
    // Returns the language key itself, so the expected name is the key that was looked up.
    const TextLookup languageKey = [](std::string_view key) { return std::string(key); };
    for (const Case& test : cases) {
        EXPECT_TRUE(toolkit::UserInput::KeyEvent(window_, {.scanCode = test.scanCode, .keypadDigit = test.digit}));
        // Whether the release is held back is not checked here, only the message it posts.
        toolkit::UserInput::KeyEvent(window_, {.scanCode = test.scanCode, .released = true, .keypadDigit = test.digit});
        EXPECT_THAT(Received(), ElementsAre(HookEvent(test.virtualKey, 0), HookEvent(test.virtualKey, kHookKeyReleased)))
            << test.name;
        // The captured virtual key is then translated to its usage and named with the same layout.
        const FoundUsage usage = UsageFromVirtualKey(test.virtualKey, layout_);
        EXPECT_EQ(usage.usage, test.usage) << test.name;
        EXPECT_EQ(NameOfUsage(usage.usage, layout_, languageKey), test.name);
    }
}

}  // namespace
}  // namespace orvex::macros
