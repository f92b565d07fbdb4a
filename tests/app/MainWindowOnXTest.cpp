// The program's window on an X server of the tests' own, worked with real key presses and
// pointer events (XTEST, through xdotool): the focus moving on with Tab.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowQtFixture.h"
#include "support/QtApplication.h"
#include "support/ScopedEnvironment.h"
#include "support/VirtualXServer.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;

// The desktop of these tests: an X server large enough for the main window, made before the Qt
// application, which connects to it.
class VirtualDesktop final : public ::testing::Environment {
public:
    void SetUp() override {
        server_.emplace("1280x1024x24");
        platform_.emplace("QT_QPA_PLATFORM", "xcb");
    }
    void TearDown() override {
        platform_.reset();
        server_.reset();
    }

    [[nodiscard]] const test::VirtualXServer& Server() const { return *server_; }

private:
    std::optional<test::VirtualXServer> server_;
    std::optional<test::ScopedEnvironmentVariable> platform_;
};

// Registered in this order: the desktop is set up before the application and ends after it.
VirtualDesktop& kDesktop = *static_cast<VirtualDesktop*>(::testing::AddGlobalTestEnvironment(new VirtualDesktop));
[[maybe_unused]] const ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new test::QtApplication("app_qt_x11_tests"));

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

}  // namespace
}  // namespace orvex::app
