// The program's window on an X server of the tests' own, worked with real key presses and
// pointer events (XTEST, through xdotool): the focus moving on with Tab, and clicks and drags
// on the parts of a window that take no click of their own, under a window manager that moves
// windows when a program asks it to, as desktops do.

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowQtFixture.h"
#include "support/MovingWindowManager.h"
#include "support/QtApplication.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/VirtualXServer.h"
#include "toolkit/Geometry.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;

// The desktop of these tests: an X server large enough for the main window, with the window
// manager, both made before the Qt application, which connects to them. It has no session bus:
// its address leads nowhere, so that the D-Bus library does not try to start one for the X
// display (and keep what it read when that fails).
class VirtualDesktop final : public ::testing::Environment {
public:
    void SetUp() override {
        server_.emplace("1280x1024x24");
        platform_.emplace("QT_QPA_PLATFORM", "xcb");
        sessionBus_.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_.path() / "no-bus").string());
        windowManager_.emplace();
    }
    void TearDown() override {
        windowManager_.reset();
        sessionBus_.reset();
        platform_.reset();
        server_.reset();
    }

    [[nodiscard]] const test::VirtualXServer& Server() const { return *server_; }
    [[nodiscard]] test::MovingWindowManager& WindowManager() { return *windowManager_; }

private:
    std::optional<test::VirtualXServer> server_;
    std::optional<test::ScopedEnvironmentVariable> platform_;
    test::TempDir folder_;
    std::optional<test::ScopedEnvironmentVariable> sessionBus_;
    std::optional<test::MovingWindowManager> windowManager_;
};

// Registered in this order: the desktop is set up before the application and ends after it.
VirtualDesktop& kDesktop = *static_cast<VirtualDesktop*>(::testing::AddGlobalTestEnvironment(new VirtualDesktop));
[[maybe_unused]] const ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new test::QtApplication("app_qt_x11_tests"));

// Where a window is, as "(left, top)".
std::string PlaceOf(const toolkit::Rect& rect) {
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")";
}

// Counts the left-button releases a native window receives.
class ReleaseCounter final : public QObject {
public:
    explicit ReleaseCounter(QWindow& window) : window_(window) { window_.installEventFilter(this); }
    ~ReleaseCounter() override { window_.removeEventFilter(this); }
    ReleaseCounter(const ReleaseCounter&) = delete;
    ReleaseCounter& operator=(const ReleaseCounter&) = delete;

    [[nodiscard]] int Count() const { return count_; }

private:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ++count_;
        }
        return false;
    }

    QWindow& window_;
    int count_ = 0;
};

class MainWindowOnXTest : public MainWindowQtTest {
protected:
    void SetUp() override {
        MainWindowQtTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        QWidget* topLevel = screen_.WidgetOf(*window_);
        topLevel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(topLevel));
    }

    // Real input, as xdotool's arguments; the X server has handled it on return.
    static void Input(const std::vector<std::string>& xdotoolArguments) { kDesktop.Server().Input(xdotoolArguments); }

    // xdotool's arguments that move the pointer onto the centre of widget, moved by (dx, dy).
    static std::vector<std::string> PointerTo(const QWidget& widget, int dx = 0, int dy = 0) {
        const QPoint onScreen = widget.mapToGlobal(widget.rect().center()) + QPoint(dx, dy);
        return {"mousemove", std::to_string(onScreen.x()), std::to_string(onScreen.y())};
    }

    static void ClickOn(const QWidget& widget) {
        std::vector<std::string> arguments = PointerTo(widget);
        arguments.insert(arguments.end(), {"click", "1"});
        Input(arguments);
    }

    // Presses Tab and waits until the focus has moved on.
    static bool PressTab() {
        const QWidget* before = QApplication::focusWidget();
        Input({"key", "Tab"});
        return WaitUntil([before] { return QApplication::focusWidget() != before; });
    }

    // Opens the macro editor, whose empty action list takes no click, runs act on it and closes
    // it with its exit button.
    void InMacroEditor(const std::function<void(toolkit::WindowImplBase& editor, const QWidget& emptyList)>& act) {
        WhenModal("MS_1_Macro", [&](toolkit::WindowImplBase& editor) {
            act(editor, WidgetIn<QWidget>(editor, "ms_1_macro_action_list"));
            ClickOn(WidgetIn<QPushButton>(editor, "btn_exit"));
        });
        QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_btn_macro"), Qt::LeftButton);
    }

    // Clicks the editor's add button and waits for the macro it adds.
    bool AddMacro(toolkit::WindowImplBase& editor) {
        const std::size_t before = window_->Page().Macros().Size();
        ClickOn(WidgetIn<QPushButton>(editor, "ms_1_macro_add_btn"));
        return WaitUntil([&] { return window_->Page().Macros().Size() == before + 1; }, 3s);
    }

    // Returns once the window manager has handled everything Qt asked of the X server so far.
    static bool SyncWithWindowManager() {
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return kDesktop.WindowManager().Sync();
    }
};

// The focus passes with Tab from the edit of stage 6, typed into, through the "0" edits of the
// disabled stages 7 and 8: the apply that follows sends stage 6's new value, and stages 7 and 8
// stay disabled in the profile and on the mouse.
TEST_F(MainWindowOnXTest, TabbingThroughTheEditsOfDisabledStagesChangesNothing) {
    ApplyEverything();
    auto& typedInto = WidgetNamed<QLineEdit>("ms_1_edit_dpi_6");
    ClickOn(typedInto);
    ASSERT_TRUE(WaitUntil([&] { return typedInto.hasFocus(); }));
    Input({"key", "ctrl+a", "type", "3200"});
    ASSERT_TRUE(WaitUntil([&] { return typedInto.text() == "3200"; }));

    // On with Tab until the focus has left the last stage's edit.
    const auto& lastStage = WidgetNamed<QLineEdit>("ms_1_edit_dpi_8");
    std::vector<std::string> passed;
    bool leftLastStage = false;
    constexpr int kMostPresses = 20;
    for (int press = 0; press < kMostPresses && !leftLastStage; ++press) {
        leftLastStage = lastStage.hasFocus();
        ASSERT_TRUE(PressTab()) << "after " << press << " presses";
        passed.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    ASSERT_TRUE(leftLastStage) << ::testing::PrintToString(passed);
    ASSERT_THAT(passed, ::testing::Contains("ms_1_edit_dpi_7"));

    const ProfileRecord& current = *window_->Page().CurrentProfile();
    EXPECT_EQ(current.dpiValue[5], 64);
    EXPECT_EQ(current.dpiValue[6], 0);
    EXPECT_EQ(current.dpiValue[7], 0);
    EXPECT_EQ(WidgetNamed<QLineEdit>("ms_1_edit_dpi_7").text().toStdString(), "0");
    EXPECT_EQ(lastStage.text().toStdString(), "0");

    ClickOn(WidgetNamed<QPushButton>("ms_1_apply_btn"));
    ASSERT_TRUE(WaitForReports(6));
    Settle();
    EXPECT_THAT(SentCommands(), ::testing::ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08, 0x04));
    EXPECT_EQ(mouse_.Compare(current), "ok");
}

// Pressed and released at once, the button leaves no move behind: the pointer going on moves
// nothing, and the next click reaches its button.
TEST_F(MainWindowOnXTest, AShortClickOnAnEmptyAreaLeavesTheWindowWhereItIs) {
    InMacroEditor([&](toolkit::WindowImplBase& editor, const QWidget& emptyList) {
        const std::string placed = PlaceOf(editor.WindowRect());
        ReleaseCounter releases(*screen_.WidgetOf(editor)->windowHandle());
        std::vector<std::string> click = PointerTo(emptyList);
        click.insert(click.end(), {"mousedown", "1", "mouseup", "1"});
        Input(click);
        EXPECT_TRUE(WaitUntil([&] { return releases.Count() == 1; }));
        EXPECT_TRUE(SyncWithWindowManager());
        EXPECT_FALSE(kDesktop.WindowManager().Moving()) << "a move outlived the click";

        EXPECT_TRUE(AddMacro(editor)) << "the click after it did not reach the add button";
        EXPECT_EQ(PlaceOf(editor.WindowRect()), placed);
    });
}

// The window follows the pointer while the button is down, and stays where it was let go.
TEST_F(MainWindowOnXTest, DraggingAnEmptyAreaMovesTheWindowUntilTheButtonComesUp) {
    InMacroEditor([&](toolkit::WindowImplBase& editor, const QWidget& emptyList) {
        const toolkit::Rect placed = editor.WindowRect();
        std::vector<std::string> drag;
        for (const std::vector<std::string>& step :
             {PointerTo(emptyList), {"mousedown", "1"}, PointerTo(emptyList, 30, 20), PointerTo(emptyList, 60, 40),
              {"mouseup", "1"}, PointerTo(emptyList, 200, 100)}) {
            drag.insert(drag.end(), step.begin(), step.end());
        }
        Input(drag);
        const std::string dropped = PlaceOf(placed.Offset(60, 40));
        EXPECT_TRUE(WaitUntil([&] { return PlaceOf(editor.WindowRect()) == dropped; }))
            << PlaceOf(editor.WindowRect()) << " instead of " << dropped;

        EXPECT_TRUE(AddMacro(editor));
        EXPECT_EQ(PlaceOf(editor.WindowRect()), dropped);
    });
}

// A taken name typed into the macro editor is refused when the user clicks elsewhere: the
// warning comes between the press and the release of that click, which it ends. The button
// pressed does not stay down waiting for the release the warning took, and takes the next click.
TEST_F(MainWindowOnXTest, ARefusedMacroNameIsToldAndLeavesNoButtonDown) {
    InMacroEditor([&](toolkit::WindowImplBase& editor, const QWidget& /*emptyList*/) {
        EXPECT_TRUE(AddMacro(editor));
        EXPECT_TRUE(AddMacro(editor));
        auto& name = WidgetIn<QLineEdit>(editor, "ms_1_macro_name_edit");
        ClickOn(name);
        EXPECT_TRUE(WaitUntil([&] { return name.hasFocus(); }));
        Input({"key", "ctrl+a", "type", "macro1"});
        EXPECT_TRUE(WaitUntil([&] { return name.text() == "macro1"; }));

        std::string warning;
        WhenModal("MsgWnd", [&](toolkit::WindowImplBase& box) {
            warning = WidgetIn<QLabel>(box, "warning").text().toStdString();
            ClickOn(WidgetIn<QPushButton>(box, "btn_ok"));
        });
        const auto& add = WidgetIn<QPushButton>(editor, "ms_1_macro_add_btn");
        ClickOn(add);
        const auto warningOpen = [&] {
            return std::ranges::any_of(toolkit_.Windows(), [](const toolkit::WindowImplBase* window) {
                return window->GetWindowClassName() == "MsgWnd";
            });
        };
        EXPECT_TRUE(WaitUntil([&] { return !warning.empty() && !warningOpen(); }));
        EXPECT_EQ(name.text().toStdString(), "Macro2");
        EXPECT_EQ(warning, toolkit_.GetResources().Text("warn_name_3_text"));
        EXPECT_FALSE(add.isDown());
        EXPECT_EQ(window_->Page().Macros().Size(), 2U);
        EXPECT_TRUE(AddMacro(editor)) << "the add button takes the next click";
    });
}

}  // namespace
}  // namespace orvex::app
