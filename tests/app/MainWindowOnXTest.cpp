// The program's window on an X server of the tests' own, worked with real key presses and
// pointer events (XTEST, through xdotool): the focus moving on with Tab, clicks and drags on the
// parts of a window that take no click of their own, the title bar's buttons, and the window's
// looks on a small screen, under a window manager that moves windows when a program asks it to
// and keeps panels above and below, as desktops do.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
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
#include <utility>
#include <vector>

#include "MainWindowQtFixture.h"
#include "device/model/TextField.h"
#include "storage/ProfileList.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"
#include "support/MovingWindowManager.h"
#include "support/Profiles.h"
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

// Whether the whole of widget shows: no widget around it clips any of it.
bool FullyInSight(const QWidget& widget) {
    const QWidget* window = widget.window();
    const QRect rect(widget.mapTo(window, QPoint(0, 0)), widget.size());
    for (const QWidget* around = widget.parentWidget(); around != nullptr; around = around->parentWidget()) {
        const QRect aroundRect = around == window ? window->rect() : QRect(around->mapTo(window, QPoint(0, 0)), around->size());
        if (!aroundRect.contains(rect)) {
            return false;
        }
    }
    return true;
}

class MainWindowOnXTest : public MainWindowQtTest {
protected:
    void SetUp() override {
        MainWindowQtTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ActivateWindow();
    }

    void ActivateWindow() {
        QWidget* topLevel = screen_.WidgetOf(*window_);
        topLevel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(topLevel));
    }

    // Starts the program again on a store of profiles named by names, the one at current selected;
    // profile i sleeps after 5 + i minutes, so that each reaches the mouse as itself.
    void RestartWithProfiles(const std::vector<std::u16string>& names, std::size_t current) {
        window_.reset();
        QCoreApplication::processEvents();
        storage::ProfileList profiles;
        for (std::size_t index = 0; index < names.size(); ++index) {
            std::unique_ptr<ProfileRecord> profile = test::DefaultProfile();
            WriteTextField(profile->name, names[index]);
            profile->sleepTimer = static_cast<std::uint8_t>(5 + index);
            profiles.Append(std::move(profile));
        }
        profiles.Select(current);
        std::string error;
        ASSERT_TRUE(storage::ProfileStore(data_.path()).SaveProfileStore(profiles, error)) << error;
        OpenWindow();
        ActivateWindow();
    }

    [[nodiscard]] toolkit::List& ProfileList() { return *window_->FindControl<toolkit::List>("ms_1_list_profile"); }

    // Whether row of the profile list shows whole on the screen.
    bool RowInSight(int row) {
        screen_.Flush();
        const QWidget* widget = screen_.WidgetOf(*ProfileList().Row(row));
        return widget != nullptr && widget->isVisible() && FullyInSight(*widget);
    }

    // The names of the profiles, in list order.
    [[nodiscard]] std::vector<std::string> ProfileNames() const {
        std::vector<std::string> names;
        const storage::ProfileList& profiles = window_->Page().Profiles();
        for (std::size_t index = 0; index < profiles.Size(); ++index) {
            names.push_back(ToUtf8(storage::NameOf(profiles.At(index))));
        }
        return names;
    }

    // Waits for the reports of the current profile sent whole (one per section) after the first
    // before, and for the mouse to hold the profile; the commands of those reports.
    std::vector<int> CommandsOfFullApplyAfter(std::size_t before) {
        constexpr std::size_t kSections = 5;
        EXPECT_TRUE(WaitForReports(before + kSections));
        Settle();
        const ProfileRecord& current = *window_->Page().CurrentProfile();
        EXPECT_EQ(mouse_.Compare(current), "ok");
        const std::vector<int> all = SentCommands();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }

    // The window manager of a desktop gives a new dialog the keyboard; the tests' one moves
    // windows only, so the test does it.
    static bool Activate(QWidget& dialog) {
        if (!WaitUntil([&] { return dialog.isVisible(); }) || !QTest::qWaitForWindowExposed(&dialog)) {
            return false;
        }
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }

    // Acts on the modal window of class className once it is active.
    void WhenActive(std::string_view className, std::function<void(toolkit::WindowImplBase&)> act) {
        WhenModal(className, [this, act = std::move(act)](toolkit::WindowImplBase& dialog) {
            ASSERT_TRUE(Activate(*screen_.WidgetOf(dialog)));
            act(dialog);
        });
    }

    // Acts on the file dialog once it runs, active; a failed act cancels it.
    void WhenFileDialog(std::function<void(QFileDialog&)> act) {
        auto* poll = new QTimer(screen_.WidgetOf(*window_));
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); dialog != nullptr) {
                poll->stop();
                poll->deleteLater();
                if (Activate(*dialog)) {
                    act(*dialog);
                } else {
                    ADD_FAILURE() << "the file dialog never became active";
                }
                if (::testing::Test::HasFailure()) {
                    dialog->reject();
                }
            }
        });
        poll->start(5);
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

    WhenActive("DpiColorWnd", [&](toolkit::WindowImplBase& picker) {
        QWidget& pickerWidget = *screen_.WidgetOf(picker);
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
        WhenActive("MS_1_Macro", [&](toolkit::WindowImplBase& editor) {
            QWidget& editorWidget = *screen_.WidgetOf(editor);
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

// Tab visits the controls as the eye reads them - the title bar, the left column, then the
// settings section by section, also the sections opened after the window showed - and each one
// it reaches comes into sight.
TEST_F(MainWindowOnXTest, TabWalksTheWindowInReadingOrderAndBringsEachControlIntoSight) {
    window_->Root().ForEachInTree([&](toolkit::Control& control) {
        auto* section = dynamic_cast<toolkit::CheckBox*>(&control);
        if (section != nullptr && section->Style() == "section" && control.IsDisplayed() && !section->IsChecked()) {
            QTest::mouseClick(&WidgetNamed<QCheckBox>(control.Name()), Qt::LeftButton);
        }
    });
    ASSERT_TRUE(window_->FindControl("ms_1_combo_light")->IsDisplayed());
    screen_.Flush();
    std::vector<std::string> readingOrder;
    window_->Root().ForEachInTree([&](const toolkit::Control& control) {
        if (control.IsFocusable() && control.CanTakeInput()) {
            readingOrder.push_back(control.Name());
        }
    });
    screen_.WidgetOf(*window_)->setFocus();

    std::vector<std::string> visited;
    std::vector<std::string> outOfSight;
    for (std::size_t press = 0; press < readingOrder.size(); ++press) {
        ASSERT_TRUE(PressTab()) << "after " << visited.size() << " presses";
        const QWidget& focused = *QApplication::focusWidget();
        visited.push_back(focused.objectName().toStdString());
        screen_.Flush();  // the widgets where the model has placed them now
        if (!FullyInSight(focused)) {
            outOfSight.push_back(visited.back());
        }
    }
    EXPECT_EQ(visited, readingOrder);
    EXPECT_THAT(outOfSight, ::testing::IsEmpty());
    EXPECT_GT(window_->FindControl<toolkit::Container>("ms_1_ver_setting")->ScrollPosition(), 0);
}

// The list takes the arrows, Home, End and the page keys; the row they select is the profile the
// mouse gets, sent as a click on the row sends it, and the row stays in sight - from the start,
// when the current profile lies below the rows the list shows.
TEST_F(MainWindowOnXTest, TheProfileListsKeysSwitchTheMouseAsAClickDoes) {
    std::vector<std::u16string> names;
    for (char16_t letter = u'A'; letter <= u'L'; ++letter) {
        names.push_back(u"Profile " + std::u16string(1, letter));
    }
    RestartWithProfiles(names, 10);
    EXPECT_TRUE(WaitUntil([&] { return RowInSight(10); })) << "the current profile's row at start-up";

    std::size_t before = mouse_.LogLines().size();
    ClickOn(*screen_.WidgetOf(*ProfileList().Row(9)));
    const std::vector<int> byClick = CommandsOfFullApplyAfter(before);
    ASSERT_EQ(window_->Page().CurrentProfile(), &window_->Page().Profiles().At(9));

    before = mouse_.LogLines().size();
    Input({"key", "Down"});
    ASSERT_TRUE(WaitUntil([&] { return window_->Page().Profiles().CurrentIndex() == 10; }));
    EXPECT_EQ(CommandsOfFullApplyAfter(before), byClick);

    // A page is as many rows as the list shows whole.
    const int page = ProfileList().GetRect().Height() / ProfileList().Row(0)->GetRect().Height();
    ASSERT_GT(page, 1);
    for (const auto& [key, row] :
         std::vector<std::pair<std::string, int>>{{"End", 11}, {"Home", 0}, {"Page_Down", page}, {"Up", page - 1}}) {
        before = mouse_.LogLines().size();
        Input({"key", key});
        EXPECT_TRUE(WaitUntil([&] { return ProfileList().SelectedIndex() == row && RowInSight(row); })) << key;
        EXPECT_EQ(window_->Page().Profiles().CurrentIndex(), static_cast<std::size_t>(row)) << key;
        EXPECT_EQ(CommandsOfFullApplyAfter(before), byClick) << key;
    }
}

// Rename opens with the name selected in its field: typing replaces it and Return keeps it.
// Escape leaves a new name unused; Return adds it, and the mouse gets the new profile. The
// message box of a delete takes Escape as cancel and Return as OK.
TEST_F(MainWindowOnXTest, TheNameDialogAndTheMessageBoxWorkFromTheKeyboard) {
    const std::string first = ProfileNames().front();
    bool typed = false;
    // Types name into the name dialog's field, then presses key; selected: what the field had
    // selected when it opened.
    const auto typeIntoNameDialog = [&](const std::string& name, const std::string& key, std::string* selected) {
        typed = false;
        WhenActive("MS_1_ProfileName", [&, name, key, selected](toolkit::WindowImplBase& dialog) {
            auto& field = WidgetIn<QLineEdit>(dialog, "edit_name");
            ASSERT_TRUE(WaitUntil([&] { return field.hasFocus(); }));
            if (selected != nullptr) {
                *selected = field.selectedText().toStdString();
            }
            Input({"type", name});
            ASSERT_TRUE(WaitUntil([&] { return field.text().toStdString() == name; })) << field.text().toStdString();
            Input({"key", key});
            typed = true;
        });
    };
    const auto onlyTheMainWindow = [this] { return toolkit_.Windows().size() == 1; };

    std::string selected;
    typeIntoNameDialog("Office", "Return", &selected);
    ClickOn(WidgetNamed<QPushButton>("ms_1_profile_rename_btn"));
    ASSERT_TRUE(WaitUntil([&] { return typed && onlyTheMainWindow(); }));
    EXPECT_EQ(selected, first);
    EXPECT_EQ(ProfileNames(), std::vector<std::string>{"Office"});

    std::size_t before = 0;
    for (const char* key : {"Escape", "Return"}) {
        typeIntoNameDialog("Play", key, nullptr);
        before = mouse_.LogLines().size();
        ClickOn(WidgetNamed<QPushButton>("ms_1_profile_add_btn"));
        ASSERT_TRUE(WaitUntil([&] { return typed && onlyTheMainWindow(); })) << key;
    }
    EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Office", "Play"}));
    EXPECT_FALSE(CommandsOfFullApplyAfter(before).empty()) << "the new profile goes to the mouse";

    for (const char* key : {"Escape", "Return"}) {
        bool pressed = false;
        WhenActive("MsgWnd", [&](toolkit::WindowImplBase& /*box*/) {
            Input({"key", key});
            pressed = true;
        });
        ClickOn(WidgetNamed<QPushButton>("ms_1_profile_delete_btn"));
        ASSERT_TRUE(WaitUntil([&] { return pressed && onlyTheMainWindow(); })) << key;
        EXPECT_EQ(ProfileNames().size(), key == std::string("Escape") ? 2U : 1U) << key;
    }
    EXPECT_EQ(ProfileNames(), std::vector<std::string>{"Office"});
}

// The colour picker takes Escape as cancel and Return as OK, also with the focus on the swatch
// just clicked, and the colour chosen reaches the mouse; the macro editor closes with Escape.
TEST_F(MainWindowOnXTest, TheColourPickerAndTheMacroEditorTakeTheKeys) {
    ApplyEverything();
    const std::uint32_t before = window_->Page().CurrentProfile()->dpiColor[0];
    for (const char* key : {"Escape", "Return"}) {
        bool pressed = false;
        WhenActive("DpiColorWnd", [&](toolkit::WindowImplBase& picker) {
            ClickOn(WidgetIn<QPushButton>(picker, "mouse_dpi_color_4"));
            ASSERT_TRUE(WaitUntil([&] { return WidgetIn<QLineEdit>(picker, "b_edit").text() == "255"; }));
            Input({"key", key});
            ASSERT_TRUE(WaitUntil([&] { return !picker.IsOpen(); })) << key;
            pressed = true;
        });
        ClickOn(WidgetNamed<QPushButton>("ms_1_btn_dpi_color_1"));
        ASSERT_TRUE(WaitUntil([&] { return pressed && toolkit_.Windows().size() == 1; })) << key;
        EXPECT_EQ(window_->Page().CurrentProfile()->dpiColor[0], key == std::string("Escape") ? before : kPicked) << key;
    }
    ClickOn(WidgetNamed<QPushButton>("ms_1_apply_btn"));
    EXPECT_TRUE(WaitUntil([&] { return mouse_.Compare(*window_->Page().CurrentProfile()) == "ok"; }));

    bool pressed = false;
    WhenActive("MS_1_Macro", [&](toolkit::WindowImplBase& editor) {
        Input({"key", "Escape"});
        ASSERT_TRUE(WaitUntil([&] { return !editor.IsOpen(); }));
        pressed = true;
    });
    QTest::mouseClick(&WidgetNamed<QPushButton>("ms_1_btn_macro"), Qt::LeftButton);  // below the pane's visible part
    EXPECT_TRUE(WaitUntil([&] { return pressed && toolkit_.Windows().size() == 1; }));
}

// An export offers the profile's name; the dialogs after it start in the folder it went to.
TEST_F(MainWindowOnXTest, TheFileDialogsOfferTheNameAndStartWhereTheLastOneWent) {
    const test::TempDir exports;
    const std::string name = ProfileNames().front();
    const std::filesystem::path file = exports / (name + ".pro");
    std::string offered;
    WhenFileDialog([&](QFileDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        offered = field->text().toStdString();
        Input({"key", "ctrl+a"});
        Input({"type", file.string()});
        ASSERT_TRUE(WaitUntil([&] { return field->text().toStdString() == file.string(); })) << field->text().toStdString();
        Input({"key", "Return"});
    });
    ClickOn(WidgetNamed<QPushButton>("ms_1_profile_export_btn"));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) == sizeof(ProfileRecord); }));
    EXPECT_EQ(offered, name + ".pro");

    for (const char* button : {"ms_1_profile_import_btn", "ms_1_profile_export_btn"}) {
        std::string startedIn;
        WhenFileDialog([&](QFileDialog& dialog) {
            startedIn = dialog.directory().absolutePath().toStdString();
            Input({"key", "Escape"});
        });
        ClickOn(WidgetNamed<QPushButton>(button));
        ASSERT_TRUE(WaitUntil([&] { return !startedIn.empty() && QApplication::activeModalWidget() == nullptr; })) << button;
        EXPECT_EQ(startedIn, exports.path().string()) << button;
    }
    EXPECT_EQ(ProfileNames().size(), 1U) << "nothing imported";
}

}  // namespace
}  // namespace orvex::app
