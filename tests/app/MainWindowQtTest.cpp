// The program's window as a user meets it: the main window on the Qt view (offscreen), the real
// driver libraries and the virtual mouse on the cable behind the fake hidapi. Real clicks, key
// presses and slider moves on the widgets reach the mouse as the reports they should, and
// every control a user can operate carries a name that assistive technology reads.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowQtFixture.h"
#include "app/Startup.h"
#include "device/model/TextField.h"
#include "device/transport/ConnectionMode.h"
#include "platform/fake/VirtualClock.h"
#include "platform/linux/QtEventLoop.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "support/QtApplication.h"
#include "support/QtEventWait.h"
#include "support/ShownNames.h"
#include "support/SimulatedMouse.h"
#include "support/TempDir.h"
#include "support/XkbLayouts.h"
#include "toolkit/Containers.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/QtFrontEnd.h"
#include "ui/MS_1_Macro.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

[[maybe_unused]] const ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new test::QtApplication("app_qt_tests"));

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

TEST_F(MainWindowQtTest, ButtonsTakeTheirFunctionsFromTheMenuAndTheKeyCombinationDialog) {
    ApplyEverything();
    PickFromButtonMenu(4, "Middle Click");
    ASSERT_TRUE(WaitForReports(6));
    Settle();
    EXPECT_THAT(SentCommands(), ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08, 0x08));
    const ProfileRecord& current = *window_->Page().CurrentProfile();
    EXPECT_EQ(current.buttons[3].assignment, 3);
    EXPECT_EQ(WidgetNamed<QPushButton>("ms_1_btn_key_4").text(), "Middle Click");
    EXPECT_EQ(mouse_.Compare(current), "ok");

    WhenModal("ShortcutWnd", [this](toolkit::WindowImplBase& dialog) {
        // A click gives the key field the focus, and with it the keys, once the dialog shows active.
        ASSERT_TRUE(WaitUntil([&] { return screen_.WidgetOf(dialog)->isActiveWindow(); }));
        QTest::mouseClick(&WidgetIn<QAbstractButton>(dialog, "check_flag_1"), Qt::LeftButton);
        QTest::mouseClick(&WidgetIn<QAbstractButton>(dialog, "check_flag_2"), Qt::LeftButton);
        auto& key = WidgetIn<QLineEdit>(dialog, "edit_key");
        QTest::mouseClick(&key, Qt::LeftButton);
        // As X11 and Wayland deliver the K key: with its xkb key code.
        constexpr quint32 kXkbKeycodeK = 45;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_K, Qt::NoModifier, kXkbKeycodeK, 0, 0, "k");
            QCoreApplication::sendEvent(key.window()->windowHandle(), &event);
        }
        ASSERT_TRUE(WaitUntil([&] { return key.text() == "K"; }));
        QTest::mouseClick(&WidgetIn<QPushButton>(dialog, "btn_ok"), Qt::LeftButton);
    });
    PickFromButtonMenu(5, "Key Combination");
    ASSERT_TRUE(WaitForReports(7));
    Settle();
    EXPECT_THAT(SentCommands(), ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08, 0x08, 0x08));
    EXPECT_EQ(current.buttons[4].assignment, kKindShortcut);
    EXPECT_EQ(current.buttons[4].shortcutModifiers, kModifierCtrl | kModifierShift);
    EXPECT_EQ(current.buttons[4].shortcutKey, 14);
    EXPECT_EQ(WidgetNamed<QPushButton>("ms_1_btn_key_5").text(), "Ctrl+Shift+K");
    EXPECT_EQ(mouse_.Compare(current), "ok");
}

// A macro made in the editor with its own controls (a left and a right click inserted, the
// second turned into a middle click), then given to button 6 to repeat until pressed again.
TEST_F(MainWindowQtTest, AMacroMadeInTheEditorReachesItsButton) {
    ApplyEverything();
    WhenModal("MS_1_Macro", [this](toolkit::WindowImplBase& editor) {
        const auto click = [&](std::string_view name) {
            QTest::mouseClick(&WidgetIn<QAbstractButton>(editor, name), Qt::LeftButton);
        };
        click("ms_1_macro_add_btn");
        click("ms_1_macro_insert_mouse_btn");
        click("ms_1_macro_key1_btn");
        click("ms_1_macro_key2_btn");
        ClickRow(editor, "ms_1_macro_action_list", 2);
        click("ms_1_macro_action_edit_check");
        auto& combo = WidgetIn<QComboBox>(editor, "ms_1_macro_mouse_action_combo");
        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key_Down);
        ClickRow(editor, "ms_1_macro_action_list", 3);
        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key_Down);
        click("btn_exit");
    });
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_btn_macro"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window_->Page().Macros().Size() == 1; }));
    const MacroRecord& made = window_->Page().Macros().At(0);
    ASSERT_EQ(made.eventCount, 4);
    EXPECT_EQ(made.events[0].code, 241);
    EXPECT_EQ(made.events[2].code, 243);
    EXPECT_EQ(made.events[3].code, 243);
    EXPECT_EQ(made.events[3].action, kActionReleased);

    WhenModal("MS_1_SelectMacro", [this](toolkit::WindowImplBase& dialog) {
        ClickRow(dialog, "list_macro", 0);
        auto& loops = WidgetIn<QLineEdit>(dialog, "edit_loop_time");
        QTest::mouseClick(&loops, Qt::LeftButton);
        QTest::keyClick(&loops, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&loops, "3");
        QTest::mouseClick(&WidgetIn<QAbstractButton>(dialog, "repeat_3"), Qt::LeftButton);
        QTest::mouseClick(&WidgetIn<QPushButton>(dialog, "btn_ok"), Qt::LeftButton);
    });
    PickFromButtonMenu(6, "Macro");
    const ProfileRecord& current = *window_->Page().CurrentProfile();
    ASSERT_TRUE(WaitUntil([&] { return mouse_.Compare(current) == "ok" && current.buttons[5].assignment == kKindMacro; }));
    EXPECT_EQ(current.buttons[5].macroRepeatMode, 2);
    EXPECT_EQ(current.buttons[5].macroLoopCount, 3);
    EXPECT_EQ(current.buttons[5].macroEventCount, 4);
    Settle();
    const std::vector<int> sent = SentCommands();
    ASSERT_GT(sent.size(), 6U);
    EXPECT_EQ(sent[5], 0x08);
    EXPECT_THAT(std::vector<int>(sent.begin() + 6, sent.end()), ::testing::Each(0x09));
    EXPECT_EQ(WidgetNamed<QPushButton>("ms_1_btn_key_6").text().toStdString(),
              "Macro: " + test::Isolated("Macro1"));
}

// "abc" typed on the editor's window (Orvex's offscreen window is not on the X server, so its own
// keys stand in for the hook) is recorded with the pauses of the recording clock, and the macro
// goes to the mouse when a button gets it.
TEST_F(MainWindowQtTest, AMacroRecordedInTheEditorReachesItsButton) {
    ApplyEverything();
    const std::vector<std::chrono::milliseconds> pauses{120ms, 80ms, 1500ms, 60ms, 35ms};
    WhenModal("MS_1_Macro", [&](toolkit::WindowImplBase& window) {
        auto& editor = dynamic_cast<ui::CMS_1_Macro&>(window);
        const auto click = [&](std::string_view name) {
            QTest::mouseClick(&WidgetIn<QAbstractButton>(editor, name), Qt::LeftButton);
        };
        click("ms_1_record_delay_btn");
        click("ms_1_macro_record_btn");
        ASSERT_TRUE(editor.IsRecording());
        QWindow* native = screen_.WidgetOf(editor)->windowHandle();
        ASSERT_NE(native, nullptr);
        // The xkb keycodes of the A, B and C keys.
        const std::vector<std::pair<quint32, QString>> keys{{38, "a"}, {56, "b"}, {54, "c"}};
        int recorded = 0;
        for (const auto& [keycode, text] : keys) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                if (recorded > 0) {
                    recordingClock_->AdvanceBy(pauses[static_cast<std::size_t>(recorded - 1)]);
                }
                QKeyEvent event(type, Qt::Key_A + text[0].unicode() - 'a', Qt::NoModifier, keycode, 0, 0, text);
                QCoreApplication::sendEvent(native, &event);
                ++recorded;
                ASSERT_TRUE(WaitUntil([&] { return editor.WorkCount() == recorded; })) << recorded;
            }
        }
        click("ms_1_macro_record_btn");
        EXPECT_FALSE(editor.IsRecording());
        click("btn_exit");
    });
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_btn_macro"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window_->Page().Macros().Size() == 1; }));
    const MacroRecord& made = window_->Page().Macros().At(0);
    const std::vector<MacroEvent> expected{{4, kActionPressed, 120},  {4, kActionReleased, 80}, {5, kActionPressed, 1500},
                                           {5, kActionReleased, 60}, {6, kActionPressed, 35},   {6, kActionReleased, 10}};
    EXPECT_EQ(std::vector<MacroEvent>(made.events.begin(), made.events.begin() + made.eventCount), expected);

    WhenModal("MS_1_SelectMacro", [this](toolkit::WindowImplBase& dialog) {
        ClickRow(dialog, "list_macro", 0);
        QTest::mouseClick(&WidgetIn<QPushButton>(dialog, "btn_ok"), Qt::LeftButton);
    });
    PickFromButtonMenu(6, "Macro");
    const ProfileRecord& current = *window_->Page().CurrentProfile();
    ASSERT_TRUE(WaitUntil([&] { return mouse_.Compare(current) == "ok" && current.buttons[5].assignment == kKindMacro; }));
    EXPECT_EQ(current.buttons[5].macroEventCount, 6);
    Settle();
    EXPECT_THAT(SentCommands(), ::testing::Contains(0x09)) << "the macro report went out";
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

// The names of the controls a user operates in window that assistive technology finds no name
// for; operable counts the controls looked at.
std::vector<std::string> UnnamedControls(QWidget* window, int& operable) {
    std::vector<QAccessibleInterface*> all;
    CollectAccessible(QAccessible::queryAccessibleInterface(window), all);
    std::vector<std::string> unnamed;
    operable = 0;
    for (QAccessibleInterface* interface : all) {
        if (!UserOperates(interface->role()) || interface->state().invisible) {
            continue;
        }
        ++operable;
        if (interface->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed.push_back(interface->object()->objectName().toStdString());
        }
    }
    return unnamed;
}

TEST_F(MainWindowQtTest, ScreenReadersFindANameOnEveryControl) {
    // Every section open, so that every control is in sight.
    for (const char* section : {"ms_1_check_light", "ms_1_check_prate", "ms_1_check_mouse_attribute",
                                "ms_1_check_power_setting", "ms_1_check_key_debounce", "ms_1_check_ripple_control",
                                "ms_1_check_angle_snap"}) {
        QTest::mouseClick(&WidgetNamed<QAbstractButton>(section), Qt::LeftButton);
    }
    screen_.Flush();
    int operable = 0;
    EXPECT_THAT(UnnamedControls(screen_.WidgetOf(*window_), operable), IsEmpty());
    EXPECT_GT(operable, 80);

    const auto nameOf = [&](std::string_view control) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&WidgetNamed<QWidget>(control));
        return interface->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(nameOf("ms_1_slider_dpi_3"), "DPI stage 3");
    EXPECT_EQ(nameOf("ms_1_edit_dpi_3"), "DPI stage 3");
    EXPECT_EQ(nameOf("ms_1_btn_dpi_color_3"), "Colour of DPI stage 3: Blue (#0000FF)");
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

// The button menu's dialogs and the macro editor, each with every panel in sight.
TEST_F(MainWindowQtTest, ScreenReadersFindANameOnEveryControlOfTheButtonDialogsAndTheMacroEditor) {
    std::vector<std::string> unnamed;
    std::vector<int> operable;
    const auto check = [&](toolkit::WindowImplBase& dialog) {
        screen_.Flush();
        int count = 0;
        for (const std::string& name : UnnamedControls(screen_.WidgetOf(dialog), count)) {
            unnamed.push_back(std::string(dialog.GetWindowClassName()) + ": " + name);
        }
        operable.push_back(count);
    };
    WhenModal("MS_1_Macro", [&](toolkit::WindowImplBase& editor) {
        check(editor);
        QTest::mouseClick(&WidgetIn<QAbstractButton>(editor, "ms_1_macro_insert_mouse_btn"), Qt::LeftButton);
        check(editor);
        QTest::mouseClick(&WidgetIn<QPushButton>(editor, "btn_exit"), Qt::LeftButton);
    });
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_btn_macro"), Qt::LeftButton);
    for (const auto& [item, dialogClass] : {std::pair{"Key Combination", "ShortcutWnd"}, std::pair{"Macro", "MS_1_SelectMacro"}}) {
        WhenModal(dialogClass, [&](toolkit::WindowImplBase& dialog) {
            check(dialog);
            QTest::mouseClick(&WidgetIn<QPushButton>(dialog, "btn_cancel"), Qt::LeftButton);
        });
        const std::size_t checked = operable.size() + 1;
        PickFromButtonMenu(4, item);
        ASSERT_TRUE(WaitUntil([&] { return operable.size() == checked; })) << dialogClass;
    }
    EXPECT_THAT(unnamed, IsEmpty());
    EXPECT_THAT(operable, ::testing::Each(::testing::Gt(5)));
}

// Stage 3's slider is moved and not applied; the cable goes while the colour picker of stage 1 is
// open, and a colour is picked. Neither has reached the mouse: both are kept in the store and the
// page says that changes wait. When the cable comes back, the mouse is sent what it lacks.
TEST_F(MainWindowQtTest, WhatTheMouseMissedReachesItWhenTheCableComesBack) {
    ApplyEverything();
    Settle();
    const toolkit::Control& unsent = *window_->FindControl("ms_1_label_unsent");
    WidgetNamed<QSlider>("ms_1_slider_dpi_3").setValue(100);
    EXPECT_TRUE(WaitUntil([&] { return unsent.IsVisible(); })) << "the slider waits for an apply";

    PickColourWhileTheCableGoes();
    const ProfileRecord& current = *window_->Page().CurrentProfile();
    EXPECT_TRUE(WaitUntil([&] {
        storage::ProfileList stored;
        storage::ProfileStore(data_.path()).LoadProfileStore(stored, u"Profile");
        return stored.Current()->dpiColor[0] == kPicked && stored.Current()->dpiValue[2] == 100;
    })) << "kept although the mouse never got it";
    EXPECT_TRUE(unsent.IsVisible());
    EXPECT_EQ(mouse_.LogLines().size(), 5U);

    ASSERT_EQ(mouse_.Control("plug wired"), "ok");
    ASSERT_TRUE(WaitForReports(6));
    Settle();
    EXPECT_THAT(SentCommands(), ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08, 0x04));
    EXPECT_EQ(mouse_.Compare(current), "ok");
    EXPECT_TRUE(WaitUntil([&] { return !unsent.IsVisible(); }));
}

// The program ends while the cable is out, with a colour the mouse never got; the cable is back
// for the next start, which sends it at once.
TEST_F(MainWindowQtTest, AnEditLeftUnsentAtTheEndReachesTheMouseAtTheNextStart) {
    ApplyEverything();
    Settle();
    PickColourWhileTheCableGoes();
    window_.reset();
    EXPECT_TRUE(std::filesystem::exists(data_ / "ms_1" / "unsent"));
    ASSERT_EQ(mouse_.Control("plug wired"), "ok");

    OpenWindow();
    ASSERT_TRUE(WaitForReports(10));
    Settle();
    EXPECT_THAT(SentCommands(), ElementsAre(0x0C, 0x04, 0x05, 0x06, 0x08, 0x0C, 0x04, 0x05, 0x06, 0x08))
        << "the start's apply sends everything";
    const ProfileRecord& current = *window_->Page().CurrentProfile();
    EXPECT_EQ(current.dpiColor[0], kPicked);
    EXPECT_EQ(mouse_.Compare(current), "ok");
    EXPECT_TRUE(WaitUntil([&] { return !window_->FindControl("ms_1_label_unsent")->IsVisible(); }));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(data_ / "ms_1" / "unsent"); }));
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
            shown.first.push_back(text != nullptr ? test::NameShownBy(text->text().toStdString()) : "");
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
