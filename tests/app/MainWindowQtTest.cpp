// The program's window as a user meets it: the main window on the Qt view (offscreen), the real
// driver libraries and the virtual mouse on the cable behind the fake hidapi. Real clicks, key
// presses and slider moves on the widgets reach the mouse as the reports they should, and
// every control a user can operate carries a name that assistive technology reads.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Startup.h"
#include "device/model/TextField.h"
#include "device/transport/ConnectionMode.h"
#include "platform/linux/QtEventLoop.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "support/QtApplication.h"
#include "support/QtEventWait.h"
#include "support/SimulatedMouse.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "toolkit/Containers.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/QtFrontEnd.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

[[maybe_unused]] const ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new test::QtApplication("app_qt_tests"));

const LocaleEnvironment kEnglishLocale{"", "", "en_US.UTF-8"};

// The command byte of each report the mouse received, from its log of hex lines.
std::vector<int> Commands(const std::vector<std::string>& logLines) {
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
        window_ = OpenMainWindow(toolkit_, {data_.path(), ORVEX_OUTPUT_DIR, kEnglishLocale, test::NewXkbLayout("us"),
                                            true, BluetoothSystem{}});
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
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = 10s) {
        return test::RunQtLoopUntil(done, patience);
    }
    // Runs the event loop for a while: long enough for a delayed apply to fire and its reports to go.
    static void Settle() { WaitUntil([] { return false; }, 800ms); }

    template <class Widget>
    Widget& WidgetNamed(std::string_view name) {
        screen_.Flush();
        const toolkit::Control* control = window_->FindControl(name);
        EXPECT_NE(control, nullptr) << name;
        auto* widget = control != nullptr ? dynamic_cast<Widget*>(screen_.WidgetOf(*control)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    [[nodiscard]] std::vector<int> SentCommands() const { return Commands(mouse_.LogLines()); }
    bool WaitForReports(std::size_t count) {
        return WaitUntil([&] { return mouse_.LogLines().size() >= count; });
    }

    // Before the window: the driver libraries it loads find the mouse.
    const test::SimulatedMouse mouse_{"wired"};
    test::TempDir data_;
    platform::QtEventLoop loop_;
    toolkit::qt::QtFrontEnd screen_;
    toolkit::Toolkit toolkit_{loop_, screen_, toolkit::ResourceManager(std::filesystem::path(ORVEX_SOURCE_DIR) / "res")};
    std::unique_ptr<CMainWnd> window_;
};

TEST_F(MainWindowQtTest, WhatTheUserDoesReachesTheMouse) {
    // The first apply after the start sends every section.
    WidgetNamed<QSlider>("ms_1_slider_dpi_3").setValue(100);
    EXPECT_EQ(WidgetNamed<QLineEdit>("ms_1_edit_dpi_3").text(), "5000");
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_apply_btn"), Qt::LeftButton);
    ASSERT_TRUE(WaitForReports(5));
    EXPECT_THAT(SentCommands(), ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08));
    const ProfileRecord& current = *window_->Page().CurrentProfile();
    EXPECT_EQ(current.dpiValue[2], 100);
    EXPECT_EQ(mouse_.Compare(current), "ok");

    // A stage option applies at once, the DPI section alone.
    QTest::mouseClick(&WidgetNamed<QRadioButton>("ms_1_option_dpi_step_5"), Qt::LeftButton);
    ASSERT_TRUE(WaitForReports(6));
    Settle();
    EXPECT_THAT(SentCommands(), ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08, 0x04));

    // Two effects chosen within the pause: one lighting report.
    QTest::mouseClick(&WidgetNamed<QAbstractButton>("ms_1_check_light"), Qt::LeftButton);
    auto& effects = WidgetNamed<QComboBox>("ms_1_combo_light");
    effects.setFocus();
    QTest::keyClick(&effects, Qt::Key_Down);
    QTest::keyClick(&effects, Qt::Key_Down);
    ASSERT_TRUE(WaitForReports(7));
    Settle();
    EXPECT_THAT(SentCommands(), ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08, 0x04, 0x05));
    EXPECT_EQ(mouse_.Compare(*window_->Page().CurrentProfile()), "ok");

    // A typed DPI is rounded to a stage value when the edit is left, and waits for an apply.
    auto& edit = WidgetNamed<QLineEdit>("ms_1_edit_dpi_4");
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, "12345");
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.text(), "12000");
    EXPECT_EQ(window_->Page().CurrentProfile()->dpiValue[3], 220);
    Settle();
    EXPECT_EQ(mouse_.LogLines().size(), 7U) << "nothing sent";
}

// The interface of every widget below widget's, depth first.
void CollectAccessible(QAccessibleInterface* interface, std::vector<QAccessibleInterface*>& all) {
    if (interface == nullptr) {
        return;
    }
    all.push_back(interface);
    for (int index = 0; index < interface->childCount(); ++index) {
        CollectAccessible(interface->child(index), all);
    }
}

bool UserOperates(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

TEST_F(MainWindowQtTest, ScreenReadersFindANameOnEveryControl) {
    // Every section open, so that every control is in sight.
    for (const char* section : {"ms_1_check_light", "ms_1_check_prate", "ms_1_check_mouse_attribute",
                                "ms_1_check_power_setting", "ms_1_check_key_debounce", "ms_1_check_ripple_control",
                                "ms_1_check_angle_snap"}) {
        QTest::mouseClick(&WidgetNamed<QAbstractButton>(section), Qt::LeftButton);
    }
    screen_.Flush();
    std::vector<QAccessibleInterface*> all;
    CollectAccessible(QAccessible::queryAccessibleInterface(screen_.WidgetOf(*window_)), all);
    std::vector<std::string> unnamed;
    int operable = 0;
    for (QAccessibleInterface* interface : all) {
        if (!UserOperates(interface->role()) || interface->state().invisible) {
            continue;
        }
        ++operable;
        if (interface->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed.push_back(interface->object()->objectName().toStdString());
        }
    }
    EXPECT_GT(operable, 80);
    EXPECT_THAT(unnamed, IsEmpty());

    const auto nameOf = [&](std::string_view control) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&WidgetNamed<QWidget>(control));
        return interface->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(nameOf("ms_1_slider_dpi_3"), "DPI stage 3");
    EXPECT_EQ(nameOf("ms_1_edit_dpi_3"), "DPI stage 3");
    EXPECT_EQ(nameOf("ms_1_btn_dpi_color_3"), "Colour of DPI stage 3");
    EXPECT_EQ(nameOf("min_btn"), "Minimise");
    EXPECT_EQ(nameOf("ms_1_wired"), "Connected by cable");
    EXPECT_EQ(nameOf("ms_1_progress_power"), "Battery");

    // The names follow the language.
    QComboBox& language = WidgetNamed<QComboBox>("combo_lan");
    language.setFocus();
    QTest::keyClick(&language, Qt::Key_Up);
    EXPECT_EQ(window_->LanguageId(), 1);
    EXPECT_EQ(nameOf("ms_1_slider_dpi_3"), "DPI 档位 3");
}

// The names in the profile store, and its current profile's position.
std::pair<std::vector<std::string>, std::size_t> StoredProfiles(const std::filesystem::path& data) {
    storage::ProfileList stored;
    storage::ProfileStore(data).LoadProfileStore(stored, u"Profile");
    std::vector<std::string> names;
    for (std::size_t index = 0; index < stored.Size(); ++index) {
        names.push_back(ToUtf8(storage::NameOf(stored.At(index))));
    }
    return {names, stored.CurrentIndex()};
}

class MainWindowProfilesQtTest : public MainWindowQtTest {
protected:
    // Acts on the modal window of class className once it runs: the click that opens it waits in
    // its loop meanwhile.
    void WhenModal(std::string_view className, const std::function<void(toolkit::WindowImplBase&)>& act) {
        QTimer::singleShot(10, [this, className = std::string(className), act] {
            for (toolkit::WindowImplBase* window : toolkit_.Windows()) {
                if (window->GetWindowClassName() == className && window->IsModal()) {
                    screen_.Flush();
                    act(*window);
                    return;
                }
            }
            WhenModal(className, act);
        });
    }

    template <class Widget>
    Widget& WidgetIn(toolkit::WindowImplBase& window, std::string_view name) {
        screen_.Flush();
        auto* widget = dynamic_cast<Widget*>(screen_.WidgetOf(*window.FindControl(name)));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    void Click(toolkit::WindowImplBase& window, std::string_view button) {
        QTest::mouseClick(&WidgetIn<QPushButton>(window, button), Qt::LeftButton);
    }

    void Type(toolkit::WindowImplBase& dialog, const QString& name) {
        auto& edit = WidgetIn<QLineEdit>(dialog, "edit_name");
        QTest::mouseClick(&edit, Qt::LeftButton);
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit, name);
    }

    // Reads the next message box and confirms it.
    void ConfirmMessage(std::string& shown) {
        WhenModal("MsgWnd", [this, &shown](toolkit::WindowImplBase& box) {
            shown = WidgetIn<QLabel>(box, "warning").text().toStdString();
            Click(box, "btn_ok");
        });
    }

    // Which rows the list shows, and which of them shows as selected.
    std::pair<std::vector<std::string>, std::vector<bool>> ShownRows() {
        screen_.Flush();
        const auto& list = *window_->FindControl<toolkit::List>("ms_1_list_profile");
        std::pair<std::vector<std::string>, std::vector<bool>> shown;
        for (int row = 0; row < list.RowCount(); ++row) {
            const QWidget* widget = screen_.WidgetOf(*list.Row(row));
            const auto* text = widget->findChild<QLabel*>();
            shown.first.push_back(text != nullptr ? text->text().toStdString() : "");
            shown.second.push_back(widget->property("orvexSelected").toBool());
        }
        return shown;
    }

    [[nodiscard]] std::string Text(const char* key) { return toolkit_.GetResources().Text(key); }
};

TEST_F(MainWindowProfilesQtTest, AddRenameAndDeleteAProfile) {
    using Rows = std::pair<std::vector<std::string>, std::vector<bool>>;
    using Store = std::pair<std::vector<std::string>, std::size_t>;
    ASSERT_EQ(ShownRows(), (Rows{{"Profile1"}, {true}}));

    // A new profile is selected, sent whole to the mouse and stored as the current one.
    std::vector<std::string> accessibleNames;
    WhenModal("MS_1_ProfileName", [&](toolkit::WindowImplBase& dialog) {
        for (const char* control : {"edit_name", "btn_exit", "btn_cancel", "btn_ok"}) {
            QAccessibleInterface* named = QAccessible::queryAccessibleInterface(&WidgetIn<QWidget>(dialog, control));
            accessibleNames.push_back(named->text(QAccessible::Name).toStdString());
        }
        Type(dialog, QStringLiteral("Play"));
        Click(dialog, "btn_ok");
    });
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_profile_add_btn"), Qt::LeftButton);
    EXPECT_THAT(accessibleNames, ElementsAre("Profile name", "Close", "Cancel", "OK"));
    EXPECT_EQ(ShownRows(), (Rows{{"Profile1", "Play"}, {false, true}}));
    ASSERT_TRUE(WaitForReports(5));
    EXPECT_EQ(SentCommands().front(), 0x0C);
    Settle();
    const ProfileRecord& play = *window_->Page().CurrentProfile();
    EXPECT_EQ(ToUtf8(ReadTextField(play.name)), "Play");
    EXPECT_EQ(mouse_.Compare(play), "ok");
    EXPECT_TRUE(WaitUntil([&] { return StoredProfiles(data_.path()) == Store{{"Profile1", "Play"}, 1}; }));

    // A taken name in another case is refused and the dialog stays open for another try; the
    // rename is stored at once.
    std::string refusal;
    bool openAfterRefusal = false;
    WhenModal("MS_1_ProfileName", [&](toolkit::WindowImplBase& dialog) {
        Type(dialog, QStringLiteral("play"));
        ConfirmMessage(refusal);
        Click(dialog, "btn_ok");
        openAfterRefusal = dialog.IsOpen() && screen_.WidgetOf(dialog)->isVisible();
        Type(dialog, QStringLiteral("Office"));
        Click(dialog, "btn_ok");
    });
    const std::size_t reportsBeforeRename = mouse_.LogLines().size();
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_profile_rename_btn"), Qt::LeftButton);
    EXPECT_EQ(refusal, Text("warn_name_2_text"));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(ShownRows(), (Rows{{"Profile1", "Office"}, {false, true}}));
    EXPECT_TRUE(WaitUntil([&] { return StoredProfiles(data_.path()) == Store{{"Profile1", "Office"}, 1}; }));
    EXPECT_EQ(mouse_.LogLines().size(), reportsBeforeRename) << "a name is not sent";

    // Deleting asks first; the one profile left is selected.
    std::string confirmation;
    ConfirmMessage(confirmation);
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_profile_delete_btn"), Qt::LeftButton);
    EXPECT_EQ(confirmation, Text("delete_profile_text"));
    EXPECT_EQ(ShownRows(), (Rows{{"Profile1"}, {true}}));
    EXPECT_EQ(window_->Page().CurrentProfile(), &window_->Page().Profiles().At(0));
    EXPECT_TRUE(WaitUntil([&] { return StoredProfiles(data_.path()) == Store{{"Profile1"}, 0}; }));
}

}  // namespace
}  // namespace orvex::app
