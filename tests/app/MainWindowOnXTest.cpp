// The program's window on an X server of the tests' own, worked with real key presses and
// pointer events (XTEST, through xdotool): the focus moving on with Tab, clicks and drags on the
// parts of a window that take no click of their own, the title bar's buttons, and the window's
// looks on a small screen, under a window manager that moves windows when a program asks it to
// and keeps panels above and below, as desktops do.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowQtFixture.h"
#include "support/MovingWindowManager.h"
#include "support/QtApplication.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/VirtualXServer.h"
#include "toolkit/Controls.h"
#include "toolkit/Geometry.h"
#include "toolkit/UserInput.h"
#include "ui/DpiColorWnd.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;

// The desktop of these tests: an X server of a small laptop's screen (1280 x 800) with panels
// above and below, and the window manager, both made before the Qt application, which connects
// to them. It has no session bus: its address leads nowhere, so that the D-Bus library does not
// try to start one for the X display (and keep what it read when that fails).
class VirtualDesktop final : public ::testing::Environment {
public:
    void SetUp() override {
        server_.emplace("1280x800x24");
        platform_.emplace("QT_QPA_PLATFORM", "xcb");
        sessionBus_.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_.path() / "no-bus").string());
        windowManager_.emplace(test::MovingWindowManager::WorkArea{0, kTopPanel, 1280, 800 - kTopPanel - kBottomPanel});
    }
    void TearDown() override {
        windowManager_.reset();
        sessionBus_.reset();
        platform_.reset();
        server_.reset();
    }

    static constexpr std::uint32_t kTopPanel = 26;
    static constexpr std::uint32_t kBottomPanel = 30;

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

    // Clicks a widget and waits for it to take the focus (a combo then shows its list).
    static bool FocusByClick(const QWidget& widget) {
        ClickOn(widget);
        return WaitUntil([&widget] { return widget.hasFocus() || QApplication::activePopupWidget() != nullptr; });
    }

    // Picks item index of a combo with the keys, as a user does in its open list.
    void PickWithKeys(std::string_view combo, int index) {
        ASSERT_TRUE(FocusByClick(WidgetNamed<QComboBox>(combo))) << combo;
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; })) << combo << "'s list";
        std::vector<std::string> keys{"key", "Home"};
        keys.insert(keys.end(), static_cast<std::size_t>(index), "Down");
        keys.emplace_back("Return");
        Input(keys);
        ASSERT_TRUE(WaitUntil([&] { return window_->FindControl<toolkit::Combo>(combo)->SelectedIndex() == index; }))
            << combo;
    }

    // Opens or closes a section of the settings with a click on its header.
    void ClickSectionHeader(std::string_view header, bool open) {
        ClickOn(WidgetNamed<QCheckBox>(header));
        ASSERT_TRUE(WaitUntil([&] { return window_->FindControl<toolkit::CheckBox>(header)->IsChecked() == open; })) << header;
        screen_.Flush();
    }

    // Turns the wheel over the settings, a notch at a time, until control lies wholly in sight.
    void ScrollSettingsTo(std::string_view name) {
        const auto& settings = WidgetNamed<QWidget>("ms_1_ver_setting");
        const toolkit::Control& control = *window_->FindControl(name);
        const toolkit::Rect shown = window_->FindControl("ms_1_ver_setting")->GetRect();
        constexpr int kMostNotches = 30;
        for (int notch = 0; notch < kMostNotches; ++notch) {
            const toolkit::Rect at = control.GetRect();
            const char* wheel = at.top < shown.top ? "4" : at.bottom > shown.bottom ? "5" : nullptr;
            if (wheel == nullptr) {
                break;
            }
            std::vector<std::string> turn = PointerTo(settings);
            turn.insert(turn.end(), {"click", wheel});
            Input(turn);
            ASSERT_TRUE(WaitUntil([&] { return control.GetRect().top != at.top; })) << "the wheel moved nothing";
        }
        screen_.Flush();
    }

    // Whether the mouse comes to hold every setting of the current profile.
    bool MouseHoldsTheProfile() {
        return WaitUntil([&] { return mouse_.Compare(*window_->Page().CurrentProfile()) == "ok"; });
    }

    [[nodiscard]] std::string Config() const {
        std::ifstream in(data_ / "CONFIG.ini", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The desktop's work area in Qt's terms: the screen less the panels.
QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A colour button low in the window of a small screen: its picker opens inside the work area,
// above the bottom panel, where its swatches and its OK take the clicks; the colour reaches the
// profile and the mouse.
TEST_F(MainWindowOnXTest, TheLightingColourPickerOpensInsideTheWorkAreaOfASmallScreen) {
    ASSERT_EQ(WorkArea(),
              QRect(0, VirtualDesktop::kTopPanel, 1280, 800 - VirtualDesktop::kTopPanel - VirtualDesktop::kBottomPanel));
    ApplyEverything();
    ClickSectionHeader("ms_1_check_button", false);
    ClickSectionHeader("ms_1_check_light", true);
    PickWithKeys("ms_1_combo_light", 1);  // a steady light of one colour
    ScrollSettingsTo("ms_1_btn_light_color");
    const auto& colourButton = WidgetNamed<QPushButton>("ms_1_btn_light_color");
    const int belowTheButton = colourButton.mapToGlobal(QPoint(0, colourButton.height())).y();
    ASSERT_GT(belowTheButton + ui::CDpiColorWnd::kSize.height, WorkArea().bottom())
        << "placed under its button, the picker would reach below the work area";

    WhenModal("DpiColorWnd", [&](toolkit::WindowImplBase& picker) {
        QWidget& pickerWidget = *screen_.WidgetOf(picker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pickerWidget));
        const QRect shown = pickerWidget.frameGeometry();
        ASSERT_TRUE(WorkArea().contains(shown))
            << shown.x() << ", " << shown.y() << " " << shown.width() << " x " << shown.height();
        ClickOn(WidgetIn<QPushButton>(picker, "mouse_dpi_color_11"));  // red
        ASSERT_TRUE(WaitUntil([&] { return static_cast<ui::CDpiColorWnd&>(picker).Color() == 0xFFFF0000U; }));
        ClickOn(WidgetIn<QPushButton>(picker, "confirm_btn"));
    });
    ClickOn(colourButton);
    ASSERT_TRUE(WaitUntil([&] { return window_->Page().CurrentProfile()->lightColor == FromRgb({0xFF, 0, 0}); }))
        << "the picker's OK took the click";

    EXPECT_TRUE(MouseHoldsTheProfile());
}

// The menu button opens the tray menu's commands under itself (the desktop of these tests has
// no notification area, so nothing else reaches them), and its Exit ends the program as the
// tray's does. The website button is not shown.
TEST_F(MainWindowOnXTest, TheMenuButtonOpensTheTrayMenuWhoseExitEndsTheProgram) {
    const QWidget* website = screen_.WidgetOf(*window_->FindControl("btn_website"));
    EXPECT_TRUE(website == nullptr || !website->isVisible());
    const auto& button = WidgetNamed<QPushButton>("main_menu_btn");
    ClickOn(button);
    QMenu* menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->geometry().top(), button.mapToGlobal(QPoint(0, button.height())).y());
    QStringList offered;
    QAction* exit = nullptr;
    for (QAction* action : menu->actions()) {
        offered.append(action->text());
        exit = action->text() == QStringLiteral("Exit") ? action : exit;
    }
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Start with the Desktop"), QStringLiteral("Exit")}));
    ASSERT_NE(exit, nullptr);

    const QPoint onExit = menu->mapToGlobal(menu->actionGeometry(exit).center());
    Input({"mousemove", std::to_string(onExit.x()), std::to_string(onExit.y()), "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return !window_->IsOpen(); })) << "Exit ends the program";
}

// The skin button turns every part of the window light, its pictures included, and back; the
// choice lands in CONFIG.ini.
TEST_F(MainWindowOnXTest, TheSkinButtonSwitchesTheLookAndKeepsTheChoice) {
    QWidget& topLevel = *screen_.WidgetOf(*window_);
    const QPoint pageMargin(4, 300);
    const auto lightness = [&] { return topLevel.grab().toImage().pixelColor(pageMargin).lightness(); };
    const auto& closeButton = WidgetNamed<QPushButton>("exit_btn");
    EXPECT_LT(lightness(), 60);

    ClickOn(WidgetNamed<QPushButton>("skin_btn"));
    EXPECT_TRUE(WaitUntil([&] { return lightness() > 200; }));
    EXPECT_TRUE(closeButton.styleSheet().contains(QStringLiteral("images/light/close.png")))
        << closeButton.styleSheet().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Config().find("skin=light\n") != std::string::npos; })) << Config();

    ClickOn(WidgetNamed<QPushButton>("skin_btn"));
    EXPECT_TRUE(WaitUntil([&] { return lightness() < 60; }));
    EXPECT_FALSE(closeButton.styleSheet().contains(QStringLiteral("images/light/")));
    EXPECT_TRUE(WaitUntil([&] { return Config().find("skin=dark\n") != std::string::npos; })) << Config();
}

// The lighting speed and the key debounce show their values (in ms) while the keys move them,
// and the mouse gets what they show.
TEST_F(MainWindowOnXTest, SlidersShowTheValuesTheMouseGets) {
    ApplyEverything();
    ClickSectionHeader("ms_1_check_dpi", false);
    ClickSectionHeader("ms_1_check_button", false);
    ClickSectionHeader("ms_1_check_light", true);
    ClickSectionHeader("ms_1_check_key_debounce", true);
    const auto shown = [&](std::string_view label) { return WidgetNamed<QLabel>(label).text().toStdString(); };

    ASSERT_TRUE(FocusByClick(WidgetNamed<QSlider>("ms_1_slider_breathspeed")));
    Input({"key", "Home", "Right"});
    EXPECT_TRUE(WaitUntil([&] { return window_->Page().CurrentProfile()->breathSpeed == 2; }));
    EXPECT_EQ(shown("ms_1_label_breathspeed"), "2");

    ASSERT_TRUE(FocusByClick(WidgetNamed<QSlider>("ms_1_slider_key_debounce")));
    Input({"key", "End"});
    EXPECT_TRUE(WaitUntil([&] { return window_->Page().CurrentProfile()->keyDebounce == 16; }));
    EXPECT_EQ(shown("ms_1_label_key_debounce"), "32 ms");

    EXPECT_TRUE(MouseHoldsTheProfile());
}

// In both languages, with every section open: each option and check box has room for its label
// (the macro editor's delay choices too), and the left column keeps room for both lines under
// the apply button, the one the mouse did not confirm wrapping within the column.
TEST_F(MainWindowOnXTest, EveryChoiceAndLineHasRoomInBothLanguages) {
    for (const char* section : {"ms_1_check_prate", "ms_1_check_mouse_attribute", "ms_1_check_power_setting",
                                "ms_1_check_key_debounce", "ms_1_check_ripple_control", "ms_1_check_angle_snap"}) {
        toolkit::UserInput::Click(*window_->FindControl(section));
    }
    window_->FindControl("ms_1_label_unsent")->SetVisible(true);
    window_->FindControl("ms_1_label_not_confirmed")->SetVisible(true);
    // The choices in sight too narrow for their labels; none when there are no choices in sight.
    const auto squeezed = [](QWidget& window) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> names;
        bool measured = false;
        for (QAbstractButton* choice : window.findChildren<QAbstractButton*>()) {
            const bool choiceWithText = qobject_cast<QRadioButton*>(choice) != nullptr || qobject_cast<QCheckBox*>(choice) != nullptr;
            if (choiceWithText && choice->isVisibleTo(&window)) {
                measured = true;
                if (choice->sizeHint().width() > choice->width()) {
                    names.push_back(choice->objectName().toStdString() + " \"" + choice->text().toStdString() + "\"");
                }
            }
        }
        return measured ? std::optional(names) : std::nullopt;
    };
    for (const int language : {kLanguageChinese, kLanguageEnglish}) {
        PickWithKeys("combo_lan", language - 1);
        ASSERT_EQ(window_->LanguageId(), language);
        screen_.Flush();
        EXPECT_EQ(squeezed(*screen_.WidgetOf(*window_)), std::vector<std::string>{}) << "language " << language;
        EXPECT_EQ(window_->FindControl<toolkit::Container>("ms_1_side")->ScrollRange(), 0) << "the left column overflows";
        auto& notConfirmed = WidgetNamed<QLabel>("ms_1_label_not_confirmed");
        EXPECT_LE(notConfirmed.heightForWidth(notConfirmed.width()), notConfirmed.height()) << "language " << language;

        bool editorSeen = false;
        WhenModal("MS_1_Macro", [&](toolkit::WindowImplBase& editor) {
            QWidget& editorWidget = *screen_.WidgetOf(editor);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&editorWidget));
            screen_.Flush();
            editorSeen = true;
            EXPECT_EQ(squeezed(editorWidget), std::vector<std::string>{}) << "language " << language;
            ClickOn(WidgetIn<QPushButton>(editor, "btn_exit"));
        });
        ScrollSettingsTo("ms_1_btn_macro");
        ClickOn(WidgetNamed<QPushButton>("ms_1_btn_macro"));
        ASSERT_TRUE(WaitUntil([&] { return editorSeen && toolkit_.Windows().size() == 1; })) << "the editor opened and closed";
    }
}

}  // namespace
}  // namespace orvex::app
