// The program's window on an X server of the tests' own, worked with real key presses and
// pointer events (XTEST, through xdotool): the focus moving on with Tab, and clicks and drags
// on the parts of a window that take no click of their own, under a window manager that moves
// windows when a program asks it to, as desktops do.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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

    for (const auto& [key, row] : std::vector<std::pair<std::string, int>>{{"End", 11}, {"Home", 0}, {"Page_Down", 5}, {"Up", 4}}) {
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
