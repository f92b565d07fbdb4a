/*
 * Drives windows built on WindowImplBase through the fixture's manual event loop, headless front
 * end and scripted user. The tests cover creating a window from its skin and routing notifications
 * to virtual-window handlers. They also cover posted messages and timers, closing as a posted
 * request the window may refuse, and modal loops answered by the front end. The remaining tests
 * check the order in which owned windows end and how windows are placed over an owner or within
 * the work area. Time passes only when a test advances the loop, so timer counts are exact.
 */
#include "ToolkitFixture.h"

#include "toolkit/Controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvex::toolkit::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using std::chrono::milliseconds;

using WindowTest = ToolkitTest;

// interactive.xml is 300 x 400. The created Rect{100, 100, 900, 900} keeps its top-left corner and
// takes the skin's size, giving {100, 100, 400, 500}.
TEST_F(WindowTest, CreateLoadsTheSkinRunsInitialisationAndShowsTheWindow) {
    RecordingWindow window("interactive.xml");
    ASSERT_TRUE(window.Create(toolkit_, nullptr, Rect{100, 100, 900, 900}));
    EXPECT_EQ(window.WindowRect(), (Rect{100, 100, 400, 500})) << "the skin's size replaces the created size";
    EXPECT_EQ(window.initCount, 1);
    EXPECT_TRUE(window.IsOpen());
    EXPECT_TRUE(window.IsVisible());
    EXPECT_NE(window.FindControl<Button>("apply_btn"), nullptr);
    EXPECT_THAT(screen_.OpenWindows(), ElementsAre(&window));
    EXPECT_THAT(toolkit_.Windows(), ElementsAre(&window));
    EXPECT_FALSE(window.Create(toolkit_, nullptr)) << "already open";
}

// Create reports false for an unreadable skin, yet the window still opens and InitWindow runs,
// only with no controls.
TEST_F(WindowTest, AWindowWhoseSkinCannotBeReadIsCreatedEmpty) {
    RecordingWindow window("absent.xml");
    EXPECT_FALSE(window.Create(toolkit_, nullptr, Rect{0, 0, 200, 100}));
    EXPECT_TRUE(window.IsOpen());
    EXPECT_EQ(window.initCount, 1);
    EXPECT_EQ(window.FindControl("apply_btn"), nullptr);
}

// A page registered under a virtual-window name, handling two types through a map.
class TestPage : public NotificationHandler {
public:
    // Dispatch looks up the notification's type in kMap and calls the member mapped to it.
    void HandleNotification(const Notification& notification) override { kMap.Dispatch(*this, notification); }

    std::vector<std::string> handled;

private:
    void OnClick(const Notification& notification) { handled.push_back("OnClick " + notification.sender->Name()); }
    void OnValueChanged(const Notification& notification) {
        // For a value change the new value arrives in wParam, 30 for the slider dragged below.
        handled.push_back("OnValueChanged " + std::to_string(notification.wParam));
    }

    static const NotificationMap<TestPage> kMap;
};

const NotificationMap<TestPage> TestPage::kMap{{notify::kClick, &TestPage::OnClick},
                                               {notify::kValueChanged, &TestPage::OnValueChanged}};

// Controls inside Test_Page, including a button reached through an include, notify the page and
// not the window's OnClick. ok_btn lies outside the page, and option_2 is clicked after
// RemoveVirtualWindow, so both fall back to the window.
TEST_F(WindowTest, RoutesTheNotificationsOfAVirtualWindowToItsHandlerByType) {
    RecordingWindow window("kinds.xml");
    Open(window);
    TestPage page;
    window.AddVirtualWindow("Test_Page", page);

    user_.Click(window, "included_button");  // inside the page, through an include
    user_.DragSlider(window, "slider", 30);  // inside the page
    user_.Click(window, "ok_btn");           // outside the page
    window.RemoveVirtualWindow("Test_Page");
    user_.Click(window, "option_2");  // the page's virtual window has no handler any more

    EXPECT_THAT(page.handled, ElementsAre("OnClick included_button", "OnValueChanged 30"));
    EXPECT_THAT(window.clicks, ElementsAre("ok_btn", "option_2"));
}

// Both posted ids reach HandleCustomMessage in posting order with their lParam. Timer 512 fires
// once in the first 6000 ms and not again after KillTimer.
TEST_F(WindowTest, PostedMessagesAndWindowTimersReachTheirHooks) {
    RecordingWindow window("plain.xml");
    Open(window);
    window.Handle()->PostMessage(1128, 0, 0);
    window.Handle()->PostMessage(1129, 0, 16);
    window.SetTimer(512, milliseconds(6000));
    loop_.AdvanceBy(milliseconds(6000));
    window.KillTimer(512);
    loop_.AdvanceBy(milliseconds(6000));

    ASSERT_EQ(window.messages.size(), 2U);
    EXPECT_EQ(window.messages[0].id, 1128U);
    EXPECT_EQ(window.messages[1].lParam, 16);
    EXPECT_THAT(window.timers, ElementsAre(512U));
    EXPECT_THAT(window.notifications, IsEmpty()) << "window timers raise no notification";
}

// Close called inside a click handler only posts. RunPending then delivers kCloseMessage and
// kDestroyMessage in that order, and OnFinalMessage runs once. After that the handle and controls
// are gone, and the window has left both the front end and the toolkit. The 10 ms timer never
// fires.
TEST_F(WindowTest, CloseFromAHandlerEndsTheWindowWhenTheLoopDeliversIt) {
    RecordingWindow window("interactive.xml");
    Open(window);
    window.onNotify = [&](const Notification& notification) {
        if (notification.type == notify::kClick) {
            window.Close(3);
        }
    };
    window.SetTimer(52, milliseconds(10));
    user_.Click(window, "apply_btn");
    EXPECT_TRUE(window.IsOpen()) << "Close only posts";

    loop_.RunPending();

    EXPECT_FALSE(window.IsOpen());
    EXPECT_FALSE(window.IsVisible());
    std::vector<platform::MessageId> ids;
    for (const platform::Message& message : window.messages) {
        ids.push_back(message.id);
    }
    EXPECT_THAT(ids, ElementsAre(kCloseMessage, kDestroyMessage));
    EXPECT_EQ(window.finalCount, 1);
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_EQ(window.FindControl("apply_btn"), nullptr);
    EXPECT_THAT(screen_.OpenWindows(), IsEmpty());
    EXPECT_THAT(toolkit_.Windows(), IsEmpty());
    loop_.AdvanceBy(milliseconds(100));
    EXPECT_THAT(window.timers, IsEmpty()) << "the timers end with the window";
}

// Setting handled for kCloseMessage consumes the request and the window stays open; left false,
// the same Close ends it.
TEST_F(WindowTest, ACloseRequestTheWindowConsumesKeepsItOpen) {
    RecordingWindow window("plain.xml");
    Open(window);
    bool refuse = true;
    window.onMessage = [&](const platform::Message& message, bool& handled) {
        handled = message.id == kCloseMessage && refuse;
    };
    window.Close(1);
    loop_.RunPending();
    EXPECT_TRUE(window.IsOpen());

    refuse = false;
    window.Close(1);
    loop_.RunPending();
    EXPECT_FALSE(window.IsOpen());
}

// The answer callback runs inside ShowModal. The main window's 30 ms timer therefore fires three
// times in the 100 ms advanced, and its posted message still arrives. Clicking apply_btn closes
// the dialog with 1, which ShowModal returns.
TEST_F(WindowTest, ShowModalReturnsTheResultWhileMessagesAndTimersKeepFlowing) {
    RecordingWindow main("plain.xml", "ORVEX");
    Open(main);
    main.SetTimer(515, milliseconds(30));
    RecordingWindow dialog("interactive.xml", "MsgWnd");
    ASSERT_TRUE(dialog.Create(main, {}, {.toolWindow = true}));
    dialog.onNotify = [&](const Notification& notification) {
        if (notification.type == notify::kClick && notification.sender->Name() == "apply_btn") {
            dialog.Close(1);
        }
    };
    std::size_t timersWhileOpen = 0;
    screen_.AnswerNextModal([&](WindowImplBase& shown) {
        EXPECT_EQ(&shown, &dialog);
        EXPECT_TRUE(shown.IsModal());
        loop_.AdvanceBy(milliseconds(100));
        timersWhileOpen = main.timers.size();
        main.Handle()->PostMessage(1129, 0, 201);
        user_.Click(shown, "apply_btn");
    });

    EXPECT_EQ(dialog.ShowModal(), 1);

    EXPECT_EQ(timersWhileOpen, 3U);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_FALSE(dialog.IsModal());
    ASSERT_FALSE(main.messages.empty());
    EXPECT_EQ(main.messages.back().id, 1129U) << "delivered by the modal loop";
    EXPECT_THAT(screen_.ModalHistory(), ElementsAre("MsgWnd"));
}

// Under the headless front end, ShowModal with no queued AnswerNextModal throws ScriptError.
TEST_F(WindowTest, AModalWindowNobodyAnswersIsAScriptError) {
    RecordingWindow dialog("plain.xml", "MsgWnd");
    Open(dialog);
    EXPECT_THROW(dialog.ShowModal(), headless::ScriptError);
}

// Notes in a shared log when it ends and when its object is deleted.
class LoggingWindow : public RecordingWindow {
public:
    // Logs when kDestroyMessage arrives, so the log tells when each window ends apart from when
    // its object is destroyed.
    LoggingWindow(std::string name, std::vector<std::string>& log) : RecordingWindow("plain.xml"), name_(std::move(name)), log_(log) {
        onMessage = [this](const platform::Message& message, bool& /*handled*/) {
            if (message.id == kDestroyMessage) {
                log_.push_back(name_ + " ends");
            }
        };
    }
    ~LoggingWindow() override { log_.push_back(name_ + " deleted"); }

private:
    std::string name_;
    // A reference, so the log must outlive every LoggingWindow; the test declares it outside their
    // block.
    std::vector<std::string>& log_;
};

// closedFirst ends and, being self-deleting, deletes itself at once. Closing the owner then ends
// its owned windows first, dialog before popup, the reverse of their creation, with popup deleting
// itself. The owner ends last. Leaving the block destroys the stack windows in reverse declaration
// order, dialog before owner.
TEST_F(WindowTest, OwnedWindowsEndBeforeTheirOwnerAndSelfDeletingOnesDeleteThemselves) {
    std::vector<std::string> log;
    {
        LoggingWindow owner("owner", log);
        Open(owner);
        auto* popup = new LoggingWindow("popup", log);
        popup->SetDeleteOnFinalMessage(true);
        ASSERT_TRUE(popup->Create(owner, {}, {.toolWindow = true, .topmost = true}));
        auto* closedFirst = new LoggingWindow("closed first", log);
        closedFirst->SetDeleteOnFinalMessage(true);
        ASSERT_TRUE(closedFirst->Create(owner));
        LoggingWindow dialog("dialog", log);
        ASSERT_TRUE(dialog.Create(owner));

        closedFirst->Close();
        loop_.RunPending();
        owner.Close();
        loop_.RunPending();
        EXPECT_FALSE(dialog.IsOpen());
        RecordingWindow late("plain.xml");
        EXPECT_FALSE(late.Create(owner)) << "an owner that ended owns nothing";
    }
    EXPECT_THAT(log, ElementsAre("closed first ends", "closed first deleted", "dialog ends", "popup ends",
                                 "popup deleted", "owner ends", "dialog deleted", "owner deleted"));
}

// The dialog is 300 x 400. Over main, whose centre works out to (500, 336), it lands at (350,
// 136). With main hidden it centres on the work area's centre (960, 520), giving (810, 320). In
// the 320 x 300 area, x 10 fits, but y would be -50 for a window 400 high, so it is held at the
// area's top, 0.
TEST_F(WindowTest, CenterWindowCentresOverAVisibleOwnerElseOnTheWorkArea) {
    RecordingWindow main("plain.xml", "ORVEX");
    ASSERT_TRUE(main.Create(toolkit_, nullptr, Rect{100, 50, 900, 622}));
    RecordingWindow dialog("interactive.xml", "MsgWnd");
    ASSERT_TRUE(dialog.Create(main, Rect{0, 0, 800, 800}));

    dialog.CenterWindow();
    EXPECT_EQ(dialog.WindowRect(), Rect::At({350, 136}, {300, 400}));

    main.Hide();
    dialog.CenterWindow();
    EXPECT_EQ(dialog.WindowRect(), Rect::At({810, 320}, {300, 400}));

    screen_.SetDesktopWorkArea(Rect{0, 0, 320, 300});
    dialog.CenterWindow();
    EXPECT_EQ(dialog.WindowRect(), Rect::At({10, 0}, {300, 400})) << "kept inside the work area where it fits";
}

// A window created where it would reach past the work area (a picker opened under a button near
// the bottom of a small screen) shows inside it, moved no further than needed.
struct PlacementCase {
    Point created;
    Point shown;
};

class WindowPlacementTest : public ToolkitTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(WindowPlacementTest, AWindowOpensInsideTheWorkArea) {
    screen_.SetDesktopWorkArea(Rect{0, 30, 1280, 770});  // 1280 x 800 with panels above and below
    RecordingWindow popup("interactive.xml");             // 300 x 400
    ASSERT_TRUE(popup.Create(toolkit_, nullptr, Rect::At(GetParam().created, {10, 10})));
    EXPECT_EQ(popup.WindowRect(), Rect::At(GetParam().shown, {300, 400}));
}

// The work area spans x 0 to 1280 and y 30 to 770, and a window is moved back only as far as
// needed. Created at y 654, its bottom 1054 passes 770, so it shows at 770 - 400 = 370. At x 1100
// it shows at 1280 - 300 = 980. A corner at (-40, 0) moves to (0, 30).
INSTANTIATE_TEST_SUITE_P(Corners, WindowPlacementTest,
                         ::testing::Values(PlacementCase{{500, 300}, {500, 300}},    // inside: stays
                                           PlacementCase{{500, 654}, {500, 370}},    // below the bottom panel
                                           PlacementCase{{1100, 100}, {980, 100}},   // past the right edge
                                           PlacementCase{{-40, 0}, {0, 30}},         // above and left of it
                                           PlacementCase{{1200, 760}, {980, 370}}));  // both

// A 250 x 300 area cannot hold 300 x 400, so only the top-left corner is kept inside, at the
// area's corner (0, 30).
TEST_F(WindowTest, AWindowLargerThanTheWorkAreaKeepsItsTopLeftCornerInside) {
    screen_.SetDesktopWorkArea(Rect{0, 30, 250, 330});
    RecordingWindow window("interactive.xml");
    ASSERT_TRUE(window.Create(toolkit_, nullptr, Rect::At({100, 200}, {10, 10})));
    EXPECT_EQ(window.WindowRect(), Rect::At({0, 30}, {300, 400}));
}

TEST_F(WindowTest, ShowsHidesMinimisesRestoresAndComesToTheFront) {
    RecordingWindow window("plain.xml");
    Open(window);
    window.Hide();
    EXPECT_FALSE(window.IsVisible());
    window.Show();
    window.Minimize();
    EXPECT_TRUE(window.IsMinimized());
    window.Restore();
    EXPECT_FALSE(window.IsMinimized());
    // Still null after Show and Restore, so neither brings the window to the foreground; only
    // BringToFront does.
    EXPECT_EQ(screen_.ForegroundWindow(), nullptr);
    window.BringToFront();
    EXPECT_EQ(screen_.ForegroundWindow(), &window);
    window.SetTitle("Orvex");
    EXPECT_EQ(window.Title(), "Orvex");
}

}  // namespace
}  // namespace orvex::toolkit::test
