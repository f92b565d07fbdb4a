#pragma once

// The program's main window on the Qt view with the real driver libraries and the virtual mouse
// on the cable behind the fake hidapi, for the tests that work it as a user does. The test
// program makes the Qt application (on the platform it chooses) before the first test.

#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Startup.h"
#include "device/transport/ConnectionMode.h"
#include "platform/fake/VirtualClock.h"
#include "platform/linux/QtEventLoop.h"
#include "support/QtEventWait.h"
#include "support/SimulatedMouse.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "toolkit/Containers.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/QtFrontEnd.h"

namespace orvex::app {

inline const LocaleEnvironment kEnglishLocale{"", "", "en_US.UTF-8"};

// The command byte of each report the mouse received, from its log of hex lines.
inline std::vector<int> Commands(const std::vector<std::string>& logLines) {
    std::vector<int> commands;
    for (const std::string& line : logLines) {
        commands.push_back(std::stoi(line.substr(0, 2), nullptr, 16));
    }
    return commands;
}

class MainWindowQtTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(toolkit_.LoadLanguage("lan/EN.xml"));
        OpenWindow();
    }

    // Starts the program's window (as a start of the program does) and waits for the cable.
    void OpenWindow() {
        MainWindowEnvironment environment{data_.path(), ORVEX_OUTPUT_DIR, kEnglishLocale, test::NewXkbLayout("us"), true,
                                          BluetoothSystem{}};
        environment.recordingClock = recordingClock_;
        window_ = OpenMainWindow(toolkit_, std::move(environment));
        ASSERT_TRUE(window_->IsOpen());
        const ConnectionMode& connection = window_->Page().Connection();
        ASSERT_TRUE(WaitUntil([&] { return connection.wiredState == ConnectionMode::kAttached && connection.deviceAsleep == 0; }))
            << "the cable never attached";
        window_->Show();
        screen_.Flush();
    }

    void TearDown() override {
        window_.reset();
        QCoreApplication::processEvents();
    }

    // Runs the event loop until done holds; false when it did not within a generous time.
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        return test::RunQtLoopUntil(done, patience);
    }
    // Runs the event loop for a while: long enough for a delayed apply to fire and its reports to go.
    static void Settle() { WaitUntil([] { return false; }, std::chrono::milliseconds(800)); }

    template <class Widget>
    Widget& WidgetNamed(std::string_view name) {
        screen_.Flush();
        const toolkit::Control* control = window_->FindControl(name);
        EXPECT_NE(control, nullptr) << name;
        auto* widget = control != nullptr ? dynamic_cast<Widget*>(screen_.WidgetOf(*control)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    template <class Widget>
    Widget& WidgetIn(toolkit::WindowImplBase& window, std::string_view name) {
        screen_.Flush();
        const toolkit::Control* control = window.FindControl(name);
        EXPECT_NE(control, nullptr) << name;
        auto* widget = control != nullptr ? dynamic_cast<Widget*>(screen_.WidgetOf(*control)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    // Opens key button keyButton's menu and picks the item showing text, in a submenu or not.
    void PickFromButtonMenu(int keyButton, const QString& text) {
        QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_btn_key_" + std::to_string(keyButton)), Qt::LeftButton);
        const toolkit::MenuWindow* menu = window_->Page().AssignMenu();
        ASSERT_NE(menu, nullptr);
        QMenu* popup = screen_.MenuOf(*menu);
        ASSERT_NE(popup, nullptr);
        for (QAction* action : popup->findChildren<QAction*>()) {
            if (action->text() == text && action->menu() == nullptr) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no item " << text.toStdString();
    }

    // Acts on the modal window of class className once it runs: the click that opens it waits in
    // its loop meanwhile.
    void WhenModal(std::string_view className, std::function<void(toolkit::WindowImplBase&)> act) {
        auto* poll = new QTimer(screen_.WidgetOf(*window_));
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, className, act = std::move(act)] {
            for (toolkit::WindowImplBase* open : toolkit_.Windows()) {
                if (open->GetWindowClassName() == className && open->IsModal()) {
                    poll->stop();
                    poll->deleteLater();
                    act(*open);
                    if (::testing::Test::HasFatalFailure() && open->IsModal()) {
                        open->Close();  // a failed act ends the test, not the modal loop's wait
                    }
                    return;
                }
            }
        });
        poll->start(5);
    }

    // Clicks row of the list called name in window.
    void ClickRow(toolkit::WindowImplBase& window, std::string_view name, int row) {
        screen_.Flush();
        auto* list = window.FindControl<toolkit::List>(name);
        ASSERT_NE(list, nullptr) << name;
        ASSERT_NE(list->Row(row), nullptr) << name << " row " << row;
        QTest::mouseClick(screen_.WidgetOf(*list->Row(row)), Qt::LeftButton);
    }

    // The user opens the colour picker of stage 1, the cable goes, and the user picks a colour
    // (kPicked): the mouse misses it.
    void PickColourWhileTheCableGoes() {
        const ConnectionMode& connection = window_->Page().Connection();
        WhenModal("DpiColorWnd", [&](toolkit::WindowImplBase& picker) {
            ASSERT_EQ(mouse_.Control("unplug wired"), "ok");
            ASSERT_TRUE(WaitUntil([&] { return connection.wiredState == ConnectionMode::kDetached; }));
            QTest::mouseClick(&WidgetIn<QPushButton>(picker, "mouse_dpi_color_4"), Qt::LeftButton);
            QTest::mouseClick(&WidgetIn<QPushButton>(picker, "confirm_btn"), Qt::LeftButton);
        });
        QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_btn_dpi_color_1"), Qt::LeftButton);
        ASSERT_EQ(window_->Page().CurrentProfile()->dpiColor[0], kPicked);
    }
    static constexpr std::uint32_t kPicked = FromRgb({0x00, 0x7F, 0xFF});

    // The first apply after the start sends every section; after it only changes go out.
    void ApplyEverything() {
        QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_apply_btn"), Qt::LeftButton);
        ASSERT_TRUE(WaitForReports(5));
    }

    [[nodiscard]] std::vector<int> SentCommands() const { return Commands(mouse_.LogLines()); }
    bool WaitForReports(std::size_t count) {
        return WaitUntil([&] { return mouse_.LogLines().size() >= count; });
    }

    // Before the window: the driver libraries it loads find the mouse.
    const test::SimulatedMouse mouse_{"wired"};
    const std::shared_ptr<platform::fake::VirtualClock> recordingClock_ = std::make_shared<platform::fake::VirtualClock>();
    test::TempDir data_;
    platform::QtEventLoop loop_;
    toolkit::qt::QtFrontEnd screen_;
    toolkit::Toolkit toolkit_{loop_, screen_, toolkit::ResourceManager(std::filesystem::path(ORVEX_SOURCE_DIR) / "res")};
    std::unique_ptr<CMainWnd> window_;
};

}  // namespace orvex::app
