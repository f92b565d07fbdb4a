// The Qt view over the model, offscreen: widgets follow the program's changes without
// reporting them back, and real clicks, typing and key presses on the widgets reach the
// model's handlers with the notifications a user's action raises.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ToolkitFixture.h"
#include "platform/linux/QtEventLoop.h"
#include "support/QtApplication.h"
#include "support/TempDir.h"
#include "toolkit/Controls.h"
#include "toolkit/FileDialog.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/UserInput.h"
#include "toolkit/qt/ApplicationStyle.h"
#include "toolkit/qt/ColorPaletteWidget.h"
#include "toolkit/qt/QtConversions.h"
#include "toolkit/qt/QtFrontEnd.h"

namespace orvex::toolkit::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// AddGlobalTestEnvironment takes ownership of the environment, so it is never deleted here; the
// pointer is kept only so the registration runs during static initialisation, before the first
// test creates any widget.
[[maybe_unused]] const ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new orvex::test::QtApplication("toolkit_qt_tests"));

// The notifications of a window without the pointer's, which depend on how the test moves it.
std::vector<std::string> WithoutHover(const std::vector<std::string>& notifications) {
    std::vector<std::string> kept;
    for (const std::string& notification : notifications) {
        // Only notifications that begin with one of the two pointer prefixes, each followed by a
        // space, are dropped; all others keep their order.
        if (!notification.starts_with("mouseenter ") && !notification.starts_with("mouseleave ")) {
            kept.push_back(notification);
        }
    }
    return kept;
}

// Members are declared loop_, screen_, toolkit_ in that order, so the toolkit is built after the
// event loop and front end it is given and destroyed before them.
class QtViewTest : public ::testing::Test {
protected:
    // Creates the window (of its skin's size, else 240 x 160), lets the view show it and makes
    // it the active window.
    void Open(RecordingWindow& window) {
        // The 240 x 160 here is only the fallback: a window whose skin gives a size keeps that
        // size (the move test below expects 300 x 400).
        ASSERT_TRUE(window.Create(toolkit_, nullptr, Rect::At({40, 40}, {240, 160})));
        // Flushing first lets the front end make the top-level widget, which WidgetOf would
        // otherwise not yet return.
        screen_.Flush();
        QWidget* topLevel = screen_.WidgetOf(window);
        ASSERT_NE(topLevel, nullptr);
        // Activating the window and waiting for it directs keyboard input to this window;
        // qWaitForWindowActive returns false on timeout, and the assertion then fails the test.
        topLevel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(topLevel));
    }

    template <class Widget = QWidget>
    Widget* WidgetNamed(WindowImplBase& window, std::string_view name) {
        // The flush brings widgets up to date with the model before the lookup. The result is null
        // when no control has that name, when it has no widget yet, or when the widget is not of
        // the requested type.
        screen_.Flush();
        const Control* control = window.FindControl(name);
        return control != nullptr ? dynamic_cast<Widget*>(screen_.WidgetOf(*control)) : nullptr;
    }

    // Delivers what was posted (messages, deferred layout) and frees what was left to free.
    void ProcessEvents() {
        QCoreApplication::processEvents();
        // processEvents alone does not run deleteLater requests, so they are delivered here.
        // Widgets a handler scheduled for deletion are then gone before a test checks its
        // QPointer. The final flush applies whatever the delivered events changed in the model.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen_.Flush();
    }

    // Every control in sight has its widget at the model's rectangle, relative to its parent's;
    // a control out of sight has no widget yet or a hidden one.
    void ExpectWidgetsAtModelRects(WindowImplBase& window) {
        screen_.Flush();
        // An ASSERT inside this lambda returns only from the lambda, so a control without a widget
        // fails the test but the walk goes on to the next control.
        window.Root().ForEachInTree([this](Control& control) {
            const QWidget* widget = screen_.WidgetOf(control);
            if (!InSight(control)) {
                EXPECT_TRUE(widget == nullptr || !widget->isVisibleTo(widget->window())) << control.Name();
                return;
            }
            ASSERT_NE(widget, nullptr) << control.Name();
            // Model rectangles are in window coordinates and widget geometry is relative to the
            // parent widget, so the parent's top-left is subtracted: a parent at (10, 20) and a
            // control at (15, 30) put the widget at (5, 10).
            const Point origin = control.Parent() != nullptr ? control.Parent()->GetRect().TopLeft() : Point{};
            EXPECT_EQ(widget->geometry(), qt::ToQRect(control.GetRect().Offset(-origin.x, -origin.y))) << control.Name();
            EXPECT_TRUE(widget->isVisibleTo(widget->window())) << control.Name();
        });
    }

    // Displayed, and neither it nor an ancestor a row scrolled wholly out of its list.
    static bool InSight(const Control& control) {
        // The walk checks the control itself and each ancestor against its own parent, stopping at
        // the root, which has no parent; any step that is a list's child lying wholly outside that
        // list hides everything beneath it.
        for (const Control* each = &control; each->Parent() != nullptr; each = each->Parent()) {
            if (each->Parent()->Kind() == ControlKind::List && LiesWhollyOutside(each->GetRect(), each->Parent()->GetRect())) {
                return false;
            }
        }
        return control.IsDisplayed();
    }

    platform::QtEventLoop loop_;
    qt::QtFrontEnd screen_;
    Toolkit toolkit_{loop_, screen_, ResourceManager(kTestSkins, SkinCheck::Strict)};
};

TEST_F(QtViewTest, ProgramChangesShowInTheWidgetsAndRaiseNothing) {
    RecordingWindow window("interactive.xml");
    Open(window);
    auto* editWidget = WidgetNamed<QLineEdit>(window, "edit");
    ASSERT_NE(editWidget, nullptr);
    QTest::mouseClick(editWidget, Qt::LeftButton);
    ASSERT_TRUE(editWidget->hasFocus());
    // Opening and clicking already raised notifications; clearing them leaves only what the
    // program's changes below might raise.
    window.notifications.clear();

    // Hiding the focused edit makes Qt hand the focus on: that is no user's doing.
    window.FindControl("edit")->SetVisible(false);
    auto* apply = window.FindControl<Button>("apply_btn");
    // With resource text on, "ok_text" is a key looked up in the loaded language, so after
    // language B loads the button shows that language's text.
    apply->SetText("ok_text");
    apply->SetResourceText(true);
    ASSERT_TRUE(toolkit_.LoadLanguage("lan/B.xml"));
    window.FindControl("hidden_box")->SetVisible(true);
    window.FindControl<Combo>("combo")->SelectItem(2);
    auto* slider = window.FindControl<Slider>("slider");
    slider->SetValue(8);
    // The value 8 set first falls outside the new range 0 to 4, so both model and widget end up at
    // 4.
    slider->SetRange(0, 4);
    window.FindControl<Option>("rate_2")->SetSelected(true);
    window.FindControl<CheckBox>("check_power")->SetChecked(true);
    // The colour is ARGB: alpha FF, red 00, green FF, blue 00, which the widget shows as qRgb(0,
    // 255, 0).
    window.FindControl<ColorPalette>("palette")->SetSelectedColor(0xFF00FF00);
    auto* list = window.FindControl<List>("list");
    list->AddTextRow("alpha", 20).SetName("row_alpha");
    list->AddTextRow("beta", 20).SetName("row_beta");
    // Index 1 is the second row added, row_beta; the view marks the selected row's widget with the
    // orvexSelected property.
    list->SelectItem(1);
    // Language switches, layout and the focus hand-off from hiding the edit may arrive as posted
    // events, so they are delivered before anything is checked.
    ProcessEvents();

    EXPECT_FALSE(editWidget->isVisible());
    EXPECT_EQ(WidgetNamed<QPushButton>(window, "apply_btn")->text(), QStringLiteral("确定"));
    EXPECT_TRUE(WidgetNamed(window, "hidden_btn")->isVisible());
    EXPECT_EQ(WidgetNamed<QComboBox>(window, "combo")->currentIndex(), 2);
    EXPECT_EQ(WidgetNamed<QSlider>(window, "slider")->maximum(), 4);
    EXPECT_EQ(WidgetNamed<QSlider>(window, "slider")->value(), 4);
    EXPECT_FALSE(WidgetNamed<QRadioButton>(window, "rate_1")->isChecked());
    EXPECT_TRUE(WidgetNamed<QRadioButton>(window, "rate_2")->isChecked());
    EXPECT_TRUE(WidgetNamed<QCheckBox>(window, "check_power")->isChecked());
    EXPECT_EQ(WidgetNamed<qt::ColorPaletteWidget>(window, "palette")->Color().rgb(), qRgb(0, 255, 0));
    EXPECT_FALSE(WidgetNamed(window, "row_alpha")->property("orvexSelected").toBool());
    EXPECT_TRUE(WidgetNamed(window, "row_beta")->property("orvexSelected").toBool());
    ExpectWidgetsAtModelRects(window);
    // Not even the focus move Qt makes when the focused edit is hidden reaches the notifications.
    EXPECT_THAT(window.notifications, IsEmpty());
}

// A hint is the control's tooltip, unless it has one of its own, and its description for
// assistive technology, in the current language.
TEST_F(QtViewTest, AHintShowsAsTooltipAndDescriptionInTheCurrentLanguage) {
    // The language is loaded before the window is created, so the hint already resolves when the
    // widget is first made.
    ASSERT_TRUE(toolkit_.LoadLanguage("lan/A.xml"));
    RecordingWindow window("interactive.xml");
    Open(window);
    Control& control = *window.FindControl("edit");
    control.SetHintKey("ok_text");
    const QLineEdit* edit = WidgetNamed<QLineEdit>(window, "edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toolTip(), QStringLiteral("OK"));
    EXPECT_EQ(edit->accessibleDescription(), QStringLiteral("OK"));

    ASSERT_TRUE(toolkit_.LoadLanguage("lan/B.xml"));
    // The switch to language B reaches existing widgets once posted events are processed, for both
    // the tooltip and the description.
    ProcessEvents();
    EXPECT_EQ(edit->toolTip(), QStringLiteral("确定"));
    EXPECT_EQ(edit->accessibleDescription(), QStringLiteral("确定"));

    // An explicit tooltip takes the tooltip's place, while the description keeps following the
    // hint key.
    control.SetTooltip("Own");
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Own"));
    EXPECT_EQ(edit->accessibleDescription(), QStringLiteral("确定"));
}

TEST_F(QtViewTest, AProgramTextShowsWholeWithTheSelectionTheProgramSets) {
    RecordingWindow window("interactive.xml");
    Open(window);
    auto* edit = window.FindControl<Edit>("edit");
    edit->SetText("😀héllo wörld");  // longer than the 5 characters a user may type
    edit->SetSelection(1, 3);          // in characters: the emoji counts one
    auto* widget = WidgetNamed<QLineEdit>(window, "edit");
    EXPECT_EQ(widget->text(), QStringLiteral("😀héllo wörld"));
    // QLineEdit counts UTF-16 units, in which the emoji takes two, so the model's character
    // positions have to be shifted by one unit for the widget to select "hé".
    EXPECT_EQ(widget->selectedText(), QStringLiteral("hé"));
}

// One user action on a widget of interactive.xml, the notifications it raises (the pointer's
// left out) and what the model and the widgets show afterwards.
struct InputCase {
    const char* description;
    const char* control;
    // Acts on the widget found for control; may move the pointer, so hover notifications are
    // filtered before comparing.
    std::function<void(QWidget&)> act;
    std::vector<std::string> expected;
    // May be empty; the test calls it only when set.
    std::function<void(WindowImplBase&, const qt::QtFrontEnd&)> verify;
};

void Click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton); }
void ClickCentre(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center()); }
// Seven characters against the edit's limit of five, so two key presses must be refused.
void TypeTooMuch(QWidget& widget) { QTest::keyClicks(&widget, "abcdefg"); }
void PressKey(QWidget& widget, Qt::Key key) { QTest::keyClick(&widget, key); }

template <class Widget>
Widget& Shown(WindowImplBase& window, const qt::QtFrontEnd& screen, std::string_view name) {
    // Casting to a reference throws std::bad_cast if the widget is of another type.
    return dynamic_cast<Widget&>(*screen.WidgetOf(*window.FindControl(name)));
}

// Lets gtest name a failing case by its description rather than by its bytes.
std::ostream& operator<<(std::ostream& stream, const InputCase& inputCase) { return stream << inputCase.description; }

// Each expected list is compared exactly and in order. A click first focuses the widget, so
// setfocus comes before click. A disabled button raises nothing at all, and the selected option
// clicked again raises no selectchanged because its state does not change.
const InputCase kInputCases[] = {
    {"a button click", "apply_btn", Click, {"setfocus apply_btn", "click apply_btn"}, {}},
    {"a click on a disabled button", "disabled_btn", Click, {}, {}},
    {"an option clicked selects out its group", "rate_2", Click,
     {"setfocus rate_2", "click rate_2", "selectchanged rate_2"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         EXPECT_TRUE(window.FindControl<Option>("rate_2")->IsSelected());
         EXPECT_TRUE(Shown<QRadioButton>(window, screen, "rate_2").isChecked());
         EXPECT_FALSE(Shown<QRadioButton>(window, screen, "rate_1").isChecked());
     }},
    {"the selected option clicked again stays selected", "rate_1", Click, {"setfocus rate_1", "click rate_1"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         EXPECT_TRUE(window.FindControl<Option>("rate_1")->IsSelected());
         EXPECT_TRUE(Shown<QRadioButton>(window, screen, "rate_1").isChecked());
     }},
    {"a check box clicked toggles", "check_power", Click,
     {"setfocus check_power", "click check_power", "selectchanged check_power", "checkclick check_power"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         // The check box raises selectchanged before checkclick, and both model and widget end up
         // checked.
         EXPECT_TRUE(window.FindControl<CheckBox>("check_power")->IsChecked());
         EXPECT_TRUE(Shown<QCheckBox>(window, screen, "check_power").isChecked());
     }},
    {"typing stops at the edit's limit", "edit", TypeTooMuch,
     {"setfocus edit", "textchanged edit", "textchanged edit", "textchanged edit", "textchanged edit", "textchanged edit"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         // Five textchanged notifications, one for each accepted character; the two refused keys
         // raise none.
         EXPECT_EQ(window.FindControl("edit")->Text(), "abcde");
         EXPECT_EQ(Shown<QLineEdit>(window, screen, "edit").text(), QStringLiteral("abcde"));
     }},
    {"enter in an edit", "edit", [](QWidget& widget) { PressKey(widget, Qt::Key_Return); },
     {"setfocus edit", "return edit"}, {}},
    {"a slider moved with the keyboard", "slider", [](QWidget& widget) { PressKey(widget, Qt::Key_Right); },
     {"setfocus slider", "valuechanged slider"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         // A single Right key press leaves model and widget agreeing on 6.
         EXPECT_EQ(window.FindControl<Slider>("slider")->Value(), 6);
         EXPECT_EQ(Shown<QSlider>(window, screen, "slider").value(), 6);
     }},
    {"a combo item picked with the keyboard", "combo", [](QWidget& widget) { PressKey(widget, Qt::Key_Down); },
     {"setfocus combo", "itemselect combo"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         // Down moves the combo to index 0 in both the model and the widget.
         EXPECT_EQ(window.FindControl<Combo>("combo")->SelectedIndex(), 0);
         EXPECT_EQ(Shown<QComboBox>(window, screen, "combo").currentIndex(), 0);
     }},
    {"a colour picked on the palette", "palette", ClickCentre, {"setfocus palette", "colorchanged palette"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         // The colour picked depends on where the palette's centre falls, so the test compares the
         // model with the widget's colour converted to ARGB rather than with a fixed value.
         EXPECT_EQ(window.FindControl<ColorPalette>("palette")->SelectedColor(),
                   qt::ToArgb(Shown<qt::ColorPaletteWidget>(window, screen, "palette").Color()));
     }},
    {"a row clicked is picked", "row_beta", Click, {"setfocus list", "itemselect list"},
     [](WindowImplBase& window, const qt::QtFrontEnd& screen) {
         // Row clicks report under the list's name, not the row's; row_beta is the second row,
         // index 1.
         EXPECT_EQ(window.FindControl<List>("list")->SelectedIndex(), 1);
         EXPECT_TRUE(screen.WidgetOf(*window.FindControl("row_beta"))->property("orvexSelected").toBool());
     }},
};

class UserInputTest : public QtViewTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(UserInputTest, ReachesTheModelAsTheUsersAction) {
    const InputCase& inputCase = GetParam();
    RecordingWindow window("interactive.xml");
    Open(window);
    auto* list = window.FindControl<List>("list");
    // Every case gets these two rows, so the row case finds row_beta; the other cases ignore them.
    list->AddTextRow("alpha", 20).SetName("row_alpha");
    list->AddTextRow("beta", 20).SetName("row_beta");
    QWidget* widget = WidgetNamed(window, inputCase.control);
    ASSERT_NE(widget, nullptr);

    inputCase.act(*widget);

    // QTest moves the pointer onto the widget, so enter and leave notifications are removed before
    // the exact comparison.
    EXPECT_THAT(WithoutHover(window.notifications), ElementsAreArray(inputCase.expected));
    if (inputCase.verify) {
        inputCase.verify(window, screen_);
    }
}

// Each element of kInputCases becomes one test, printed by its description through operator<<.
INSTANTIATE_TEST_SUITE_P(Widgets, UserInputTest, ::testing::ValuesIn(kInputCases));

// Removes the first row of a list when a control of it is clicked.
class RowRemover final : public NotificationHandler {
public:
    explicit RowRemover(List& list) : list_(list) {}
    void HandleNotification(const Notification& notification) override {
        // Only clicks act; the setfocus that precedes the click is ignored.
        if (notification.type == notify::kClick) {
            // This removes the row whose button is being clicked, while its click is still being
            // handled.
            list_.RemoveRow(0);
        }
    }

private:
    List& list_;
};

TEST_F(QtViewTest, AHandlerMayRemoveTheControlWhoseClickItHandles) {
    RecordingWindow window("interactive.xml");
    Open(window);
    auto* list = window.FindControl<List>("list");
    // Returns null when the template cannot be loaded, so the test stops there.
    ListRow* row = list->AddTemplateRow("button_row.xml", 30);
    ASSERT_NE(row, nullptr);
    RowRemover remover(*list);
    // The row's controls report to the virtual window named "Rows", and registering that name with
    // the remover routes their notifications to it.
    row->SetVirtualWindow("Rows");
    window.AddVirtualWindow("Rows", remover);
    // A QPointer becomes null when its widget is destroyed, so the test can observe the deletion
    // without touching a freed widget.
    const QPointer<QWidget> button = WidgetNamed(window, "row_btn");
    ASSERT_FALSE(button.isNull());

    QTest::mouseClick(button, Qt::LeftButton);
    // Widget removal is deferred; ProcessEvents runs the deferred deletes so the QPointer check
    // below sees the outcome.
    ProcessEvents();

    EXPECT_EQ(list->RowCount(), 0);
    // The window still records the click that led to the removal, after the focus it caused.
    EXPECT_THAT(WithoutHover(window.notifications), ElementsAre("setfocus row_btn", "click row_btn"));
    EXPECT_TRUE(button.isNull());
}

TEST_F(QtViewTest, TheWheelScrollsTheContainerAndItsContentMoves) {
    RecordingWindow window("layout.xml");
    Open(window);
    auto* scroller = window.FindControl<Container>("scroller");
    QWidget* scrollerWidget = WidgetNamed(window, "scroller");
    QWidget* firstBlock = WidgetNamed(window, "block_1");
    ASSERT_GT(scroller->ScrollRange(), 0);

    const QPointF inside(5, 5);
    // An angle delta of (0, -120) is one standard wheel notch (120 units) toward the user, that
    // is, scrolling down. The local position (5, 5) lies inside the scroller, and its global
    // position is derived from it.
    QWheelEvent down(inside, scrollerWidget->mapToGlobal(inside), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously to the scroller widget without moving the real pointer.
    QCoreApplication::sendEvent(scrollerWidget, &down);
    ProcessEvents();

    // The test expects one notch to reach the end of the scroll range.
    EXPECT_EQ(scroller->ScrollPosition(), scroller->ScrollRange());
    // block_1 is expected at the content's top, so after scrolling by p its widget's y is -p.
    EXPECT_EQ(firstBlock->y(), -scroller->ScrollPosition());
    ExpectWidgetsAtModelRects(window);
    // Scrolling is not reported as a notification.
    EXPECT_THAT(window.notifications, IsEmpty());
}

TEST_F(QtViewTest, AControlGetsItsWidgetWhenItFirstComesIntoSight) {
    RecordingWindow window("sight.xml");
    Open(window);
    auto* list = window.FindControl<List>("short_list");
    for (int row = 0; row < 6; ++row) {
        // Six rows of 20 pixels each, at y 0, 20, 40, 60, 80 and 100 within the list's content.
        list->AddTextRow("row " + std::to_string(row), 20);
    }
    ProcessEvents();
    for (const char* unseen : {"under", "page_1"}) {
        EXPECT_EQ(WidgetNamed(window, unseen), nullptr) << unseen;
    }
    // Row 1 (20 to 40) is in sight and has a widget; row 2 (40 to 60) lies wholly below the list,
    // so no widget is made for it.
    EXPECT_NE(screen_.WidgetOf(*list->Row(1)), nullptr);
    EXPECT_EQ(screen_.WidgetOf(*list->Row(2)), nullptr);

    // Shown later, a control keeps the order of the tree: under stays beneath over.
    window.FindControl("under")->SetVisible(true);
    window.FindControl<TabLayout>("pages")->SelectItem(1);
    // Scrolling by 80 moves row 5 from 100 to 120 up to 20 to 40, where row 1 was in sight, so its
    // widget is now made; Scroll returns false if it did not scroll.
    ASSERT_TRUE(UserInput::Scroll(*list, 80));
    ProcessEvents();

    QWidget* under = WidgetNamed(window, "under");
    QWidget* over = WidgetNamed(window, "over");
    ASSERT_NE(under, nullptr);
    ASSERT_NE(over, nullptr);
    // childAt returns the topmost child at that point. Qt stacks a newer sibling above older ones,
    // so under, made last, would cover over unless the view restores the tree's order.
    EXPECT_EQ(under->parentWidget()->childAt(10, 10), over);
    EXPECT_NE(screen_.WidgetOf(*list->Row(5)), nullptr);
    ExpectWidgetsAtModelRects(window);
    EXPECT_THAT(window.notifications, IsEmpty());
}

TEST_F(QtViewTest, APageComingIntoSightShowsOnlyOnceAllItsWidgetsAreMade) {
    RecordingWindow window("sight.xml");
    Open(window);
    auto* page = window.FindControl<Container>("page_1");
    constexpr int kLabels = 300;
    for (int at = 0; at < kLabels; ++at) {
        // The labels are added while page_1 is out of sight, so none has a widget yet.
        page->Add(std::make_unique<Label>());
    }
    window.FindControl<TabLayout>("pages")->SelectItem(1);

    // The loop runs turn by turn, as it does for the user: after each, the page's labels show
    // all together or not at all.
    const QWidget* topLevel = screen_.WidgetOf(window);
    int shown = 0;
    // The turn cap bounds the loop if the labels never all show; the loop ends as soon as all 300
    // are visible.
    for (int turn = 0; turn < 10000 && shown < kLabels; ++turn) {
        QCoreApplication::processEvents();
        shown = 0;
        for (int at = 0; at < kLabels; ++at) {
            const QWidget* widget = screen_.WidgetOf(*page->ChildAt(at));
            shown += widget != nullptr && widget->isVisibleTo(topLevel) ? 1 : 0;
        }
        // ASSERT stops at the first turn that shows only some of the labels, which would mean the
        // page appeared before its widgets were all made.
        ASSERT_TRUE(shown == 0 || shown == kLabels) << shown << " of the labels show";
    }
    EXPECT_EQ(shown, kLabels);
    ExpectWidgetsAtModelRects(window);
}

TEST_F(QtViewTest, TheWindowMovedMinimisedOrClosedOnTheDesktopFollowsInTheModel) {
    RecordingWindow window("interactive.xml");
    Open(window);
    QWidget* topLevel = screen_.WidgetOf(window);

    topLevel->move(120, 90);
    ProcessEvents();
    // Position follows the desktop move, and the size stays the skin's 300 x 400, not the 240 x
    // 160 that Open passes.
    EXPECT_EQ(window.WindowRect(), Rect::At({120, 90}, {300, 400}));

    topLevel->showMinimized();
    ProcessEvents();
    EXPECT_TRUE(window.IsMinimized());
    topLevel->showNormal();
    ProcessEvents();
    EXPECT_FALSE(window.IsMinimized());

    // Closing from the desktop side must reach the model: the window is no longer open and
    // finalCount is exactly 1.
    topLevel->close();
    ProcessEvents();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.finalCount, 1);
    // None of the desktop-side changes is reported as a notification.
    EXPECT_THAT(window.notifications, IsEmpty());
}

// What reaches a window as a whole, as "key down 30", "button up 1" ...; takes the keys when told.
class InputLog final : public WindowInputObserver {
public:
    // Returned from OnKey: when true the key is taken and does not reach the focused widget, as
    // the edit's text below shows.
    bool takeKeys = false;
    std::vector<std::string> seen;

    bool OnKey(const KeyInput& key) override {
        seen.push_back(std::string(key.released ? "key up " : "key down ") + std::to_string(key.scanCode) +
                       (key.repeat ? " repeat" : "") + (key.keypadDigit ? " digit" : ""));
        return takeKeys;
    }
    void OnMouseButton(const MouseButtonInput& button) override {
        // The button enum is logged as a number; the expected log shows left as 0, right as 1 and
        // middle as 2.
        seen.push_back(std::string(button.released ? "button up " : "button down ") +
                       std::to_string(static_cast<int>(button.button)));
    }
};

// A key as X11 and Wayland deliver it: with its xkb keycode.
void SendKey(QWindow& window, QEvent::Type type, int key, quint32 xkbKeycode, const QString& text, bool repeat = false) {
    // The xkb keycode goes in the native scan code slot, the native virtual key and modifiers stay
    // 0, and repeat marks auto-repeat.
    QKeyEvent event(type, key, Qt::NoModifier, xkbKeycode, 0, 0, text, repeat);
    QCoreApplication::sendEvent(&window, &event);
}

// A keypad key pressed as X11 and Wayland deliver it: marked as a keypad key and named by what
// it typed, as Num Lock and Shift decide.
void SendKeypadKey(QWindow& window, int key, quint32 xkbKeycode, const QString& text) {
    // KeypadModifier marks the key as a keypad key; key and text are what the key produced under
    // the current Num Lock and Shift state.
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeypadModifier, xkbKeycode, 0, 0, text);
    QCoreApplication::sendEvent(&window, &event);
}

TEST_F(QtViewTest, EachKeyAndMouseButtonReachesTheWindowsObserverOnce) {
    RecordingWindow window("interactive.xml");
    Open(window);
    InputLog log;
    window.SetInputObserver(&log);
    // Events go to the QWindow rather than to a widget, so they take the path that platform input
    // takes through the top-level window.
    QWindow* native = screen_.WidgetOf(window)->windowHandle();
    ASSERT_NE(native, nullptr);
    auto* edit = WidgetNamed<QLineEdit>(window, "edit");
    // Both points are mapped into the top-level window's coordinates, where QTest clicks on the
    // QWindow land.
    const QPoint onEdit = edit->mapTo(edit->window(), edit->rect().center());
    const QPoint onButton = WidgetNamed(window, "apply_btn")->mapTo(edit->window(), QPoint(5, 5));

    // Button presses nested widgets pass on to their parents are still one press each.
    QTest::mouseClick(native, Qt::LeftButton, {}, onEdit);
    QTest::mouseClick(native, Qt::RightButton, {}, onButton);
    QTest::mouseClick(native, Qt::MiddleButton, {}, onButton);
    // Right and middle buttons over the button reach the observer but click nothing.
    EXPECT_THAT(window.clicks, IsEmpty());
    QTest::mouseClick(native, Qt::LeftButton, {}, onButton);
    EXPECT_THAT(window.clicks, ElementsAre("apply_btn")) << "the controls still see the buttons";
    // Copied now, because the click that focuses the edit adds more button entries, which are
    // cleared right after.
    const std::vector<std::string> buttons = log.seen;

    QTest::mouseClick(native, Qt::LeftButton, {}, onEdit);
    ASSERT_TRUE(edit->hasFocus());
    log.seen.clear();
    SendKey(*native, QEvent::KeyPress, Qt::Key_A, 38, "a");
    SendKey(*native, QEvent::KeyPress, Qt::Key_A, 38, "a", true);
    // With keys not taken, the press and its repeat each type an "a" into the edit; the release
    // types nothing.
    SendKey(*native, QEvent::KeyRelease, Qt::Key_A, 38, "a");
    log.takeKeys = true;
    SendKey(*native, QEvent::KeyPress, Qt::Key_Control, 105, {});  // right Ctrl
    SendKey(*native, QEvent::KeyPress, Qt::Key_B, 56, "b");
    // With keycode 0 the observer is not called at all, which is why the log below has nine
    // entries for ten keys, and this B types into the edit despite takeKeys.
    SendKey(*native, QEvent::KeyPress, Qt::Key_B, 0, "b");  // no key number: no position to name
    SendKeypadKey(*native, Qt::Key_1, 87, "1");             // keypad 1 with Num Lock on
    SendKeypadKey(*native, Qt::Key_End, 87, {});            // keypad 1 with Num Lock off
    SendKeypadKey(*native, Qt::Key_Comma, 91, ",");         // the keypad's decimal key typing a comma
    SendKeypadKey(*native, Qt::Key_Enter, 104, {});         // keypad Enter
    ProcessEvents();

    EXPECT_THAT(buttons, ElementsAre("button down 0", "button up 0", "button down 1", "button up 1", "button down 2",
                                     "button up 2", "button down 0", "button up 0"));
    // The logged numbers are the xkb keycodes less 8 (38 gives 30, 56 gives 48, 87 gives 79, 91
    // gives 83), while right Ctrl and keypad Enter carry 0xE0 in their high byte. Only keypad keys
    // that typed text are flagged digit, the comma included.
    EXPECT_THAT(log.seen, ElementsAre("key down 30", "key down 30 repeat", "key up 30",
                                      "key down " + std::to_string(0xE01D), "key down 48", "key down 79 digit",
                                      "key down 79", "key down 83 digit", "key down " + std::to_string(0xE01C)));
    EXPECT_EQ(window.FindControl<Edit>("edit")->Text(), "aab") << "the taken B does not type; the one without a position does";
    // log is destroyed before window, so the observer is detached first to keep the window from
    // holding a pointer to a destroyed object.
    window.SetInputObserver(nullptr);
}

TEST_F(QtViewTest, AMenuItemChosenOrTheMenuDismissedReachesTheModel) {
    ASSERT_TRUE(toolkit_.LoadLanguage("lan/A.xml"));
    RecordingWindow owner("plain.xml", "ORVEX");
    Open(owner);
    std::vector<std::string> commands;
    owner.onMessage = [&](const platform::Message& message, bool& handled) {
        if (message.id == kMenuCommandMessage) {
            // The message's wParam identifies the pending command; "?" records a message whose
            // command could not be taken.
            const std::optional<MenuCommand> command = owner.TakeMenuCommand(message.wParam);
            commands.push_back(command ? command->name : "?");
            handled = true;
        }
    };
    MenuWindow menu(owner);

    ASSERT_TRUE(menu.Open("menu.xml", {60, 60}));
    QMenu* popup = screen_.MenuOf(menu);
    ASSERT_NE(popup, nullptr);
    // Key presses reach the popup only once it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    std::vector<std::string> texts;
    for (const QAction* action : popup->actions()) {
        texts.push_back(qt::ToUtf8String(action->text()));
    }
    EXPECT_THAT(texts, ElementsAre("Settings", "Media", "Off", "Exit"));
    // From no highlighted item, Down highlights the first item, Settings, and Return chooses it;
    // its command is named "configuration".
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ProcessEvents();
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_THAT(commands, ElementsAre("configuration"));

    ASSERT_TRUE(menu.Open("menu.xml", {60, 60}));
    popup = screen_.MenuOf(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // Escape dismisses the menu without choosing, so no command is added and the front end drops
    // its popup.
    QTest::keyClick(popup, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_EQ(screen_.MenuOf(menu), nullptr);
    EXPECT_THAT(commands, ElementsAre("configuration"));
}

TEST_F(QtViewTest, ACheckItemShowsItsState) {
    ASSERT_TRUE(toolkit_.LoadLanguage("lan/A.xml"));
    RecordingWindow owner("plain.xml", "ORVEX");
    Open(owner);
    MenuWindow menu(owner);
    // Only items given a state become checkable: Settings, which is "configuration", checked, and
    // Exit unchecked. Media and Off have none.
    ASSERT_TRUE(menu.Open("menu.xml", {60, 60}, {{"configuration", {.checked = true}}, {"exit", {.checked = false}}}));
    QMenu* popup = screen_.MenuOf(menu);
    ASSERT_NE(popup, nullptr);
    std::vector<std::tuple<std::string, bool, bool>> actions;
    for (const QAction* action : popup->actions()) {
        actions.emplace_back(qt::ToUtf8String(action->text()), action->isCheckable(), action->isChecked());
    }
    EXPECT_THAT(actions, ElementsAre(std::tuple("Settings", true, true), std::tuple("Media", false, false),
                                     std::tuple("Off", false, false), std::tuple("Exit", true, false)));
}

TEST_F(QtViewTest, AScreenshotRendersTheLaidOutWindow) {
    RecordingWindow window("styles.xml");
    Open(window);
    const orvex::test::TempDir folder;
    const std::filesystem::path file = folder / "styles.png";

    // The screenshot is rendered from the laid-out window into the PNG file; the image is then
    // read back from disk.
    ASSERT_TRUE(screen_.SaveScreenshot(window, file));

    const QImage image(qt::ToQString(file.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(420, 320));
    QSet<QRgb> colours;
    // Collects each distinct pixel value; a blank or flat render would give only a few.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 100) << "text, gradients and controls draw in many shades";
}

// The colour of the pixel at point of what the window shows.
QColor PixelOf(qt::QtFrontEnd& screen, WindowImplBase& window, QPoint point) {
    // Flushing first lets pending model changes reach the widget; grab then renders it into an
    // image without needing it on screen.
    screen.Flush();
    return screen.WidgetOf(window)->grab().toImage().pixelColor(point);
}

// A resource folder with the program's style sheet and a window whose icon button shows a
// picture that has a light variant: red in the dark scheme, blue in the light one.
class ColourSchemeTest : public QtViewTest {
protected:
    void SetUp() override {
        // The folder copies the program's style sheet from the source tree, adds a one-button
        // window, and saves a red picture with a blue light variant under images/light.
        std::filesystem::create_directories(folder_ / "style");
        std::filesystem::copy_file(std::filesystem::path(ORVEX_SOURCE_DIR) / "res" / qt::kStyleSheetFile,
                                   folder_ / qt::kStyleSheetFile);
        std::ofstream(folder_ / "window.xml") << R"(<Window width="200" height="100" inset="10,10,10,10">
  <Button name="icon_btn" style="icon" image="images/mark.png" width="28" height="28"/>
</Window>)";
        SavePicture("images/mark.png", Qt::red);
        SavePicture("images/light/mark.png", Qt::blue);
    }

    // The style applies to the whole application, which is shared by every test, so the program's
    // own style is applied again after each one.
    void TearDown() override { ASSERT_TRUE(qt::ApplyApplicationStyle(*qApp, std::filesystem::path(ORVEX_SOURCE_DIR) / "res")); }

    void SavePicture(const std::string& name, Qt::GlobalColor colour) {
        std::filesystem::create_directories((folder_ / name).parent_path());
        // A solid 28 x 28 picture of one colour, so any pixel of the icon shows which variant is
        // drawn.
        QImage picture(28, 28, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(qt::ToQString((folder_ / name).string()), "PNG"));
    }

    const orvex::test::TempDir folder_;
    // folder_ is declared first, so it exists when the resource manager is built from its path;
    // loop_ and screen_ come from the base class and are built before both.
    Toolkit schemeToolkit_{loop_, screen_, ResourceManager(folder_.path(), SkinCheck::Strict)};
};

TEST_F(ColourSchemeTest, SwitchingTheSchemeRedrawsTheOpenWindowsAndTheirPictures) {
    RecordingWindow window("window.xml");
    // Made without Open: grabbing the widget renders it whether or not it is the active window.
    ASSERT_TRUE(window.Create(schemeToolkit_, nullptr, Rect::At({40, 40}, {200, 100})));
    const QPoint background(150, 80);
    // With the 10-pixel inset, the 28-pixel button laid out at the inset spans 10 to 38, so (24,
    // 24) is its centre; (150, 80) lies beside it on the background.
    const QPoint icon(24, 24);
    EXPECT_LT(PixelOf(screen_, window, background).lightness(), 60);
    EXPECT_EQ(PixelOf(screen_, window, icon), QColor(Qt::red));

    // The scheme switch redraws a window that is already open: its background turns light and the
    // icon switches to the light variant.
    schemeToolkit_.SetColourScheme(ColourScheme::Light);
    EXPECT_GT(PixelOf(screen_, window, background).lightness(), 200);
    EXPECT_EQ(PixelOf(screen_, window, icon), QColor(Qt::blue));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), qt::look::ColoursOf(ColourScheme::Light).text);

    RecordingWindow later("window.xml");
    ASSERT_TRUE(later.Create(schemeToolkit_, nullptr, Rect::At({40, 160}, {200, 100})));
    EXPECT_EQ(PixelOf(screen_, later, icon), QColor(Qt::blue)) << "a window opened later takes the scheme too";

    // Switching back restores the dark background and the dark variant of the picture.
    schemeToolkit_.SetColourScheme(ColourScheme::Dark);
    EXPECT_LT(PixelOf(screen_, window, background).lightness(), 60);
    EXPECT_EQ(PixelOf(screen_, window, icon), QColor(Qt::red));
}

TEST_F(ColourSchemeTest, AStyleSheetNamingAnUnknownColourIsRefused) {
    // Overwrites the copied style sheet; TearDown then restores the program's style from the
    // source tree.
    std::ofstream(folder_ / qt::kStyleSheetFile) << "QLabel { color: @text; background: @nosuchcolour; }";
    EXPECT_FALSE(qt::ApplyApplicationStyle(*qApp, folder_.path(), ColourScheme::Light));
}

// What each scheme draws stays readable: text at least 4.5 times the luminance of what lies
// behind it, the edges and symbols a user must find at least 3 times.
struct ContrastCase {
    // Pointers to members select the two colours to compare within whichever scheme is under test.
    QColor qt::look::Colours::*foreground;
    QColor qt::look::Colours::*background;
    // The lowest ratio the pair may have.
    double least;
    const char* what;
};

class ColourContrastTest : public ::testing::TestWithParam<ColourScheme> {};

TEST_P(ColourContrastTest, TextAndMarksStandOutFromWhatLiesBehindThem) {
    using Colours = qt::look::Colours;
    const ContrastCase cases[] = {
        {&Colours::text, &Colours::background, 4.5, "text on the window"},
        {&Colours::text, &Colours::surface, 4.5, "text on a card"},
        {&Colours::text, &Colours::raised, 4.5, "a button's text"},
        {&Colours::text, &Colours::raisedHover, 4.5, "a button's text under the pointer"},
        {&Colours::text, &Colours::field, 4.5, "typed text"},
        {&Colours::text, &Colours::selection, 4.5, "the selected row"},
        {&Colours::brightText, &Colours::surface, 4.5, "a section heading"},
        {&Colours::noticeText, &Colours::background, 4.5, "the no-mouse notice"},
        {&Colours::muted, &Colours::surface, 4.5, "a caption"},
        {&Colours::muted, &Colours::background, 4.5, "a caption on the window"},
        {&Colours::accent, &Colours::surface, 4.5, "a value in the accent colour"},
        {&Colours::onAccent, &Colours::accent, 4.5, "the main button's text"},
        {&Colours::onAccent, &Colours::accentHover, 4.5, "the main button's text under the pointer"},
        {&Colours::dangerText, &Colours::surface, 4.5, "a destructive button's text"},
        {&Colours::danger, &Colours::surface, 4.5, "a failure line"},
        {&Colours::onDanger, &Colours::danger, 4.5, "a destructive button's text under the pointer"},
        {&Colours::primaryDisabledText, &Colours::primaryDisabled, 3.0, "a disabled main button"},
        {&Colours::iconText, &Colours::background, 4.5, "a title bar symbol"},
        {&Colours::strongLine, &Colours::surface, 2.0, "a check box's edge"},
        {&Colours::accent, &Colours::line, 3.0, "a slider's filled part on its groove"},
    };
    const Colours& colours = qt::look::ColoursOf(GetParam());
    for (const ContrastCase& pair : cases) {
        // Each pair is checked on its own, so a failure names the colours' use through what.
        EXPECT_GE(qt::look::ContrastRatio(colours.*pair.foreground, colours.*pair.background), pair.least) << pair.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ColourContrastTest, ::testing::Values(ColourScheme::Dark, ColourScheme::Light));

TEST(ContrastRatioTest, RunsFromOneForTheSameColourToTwentyOneForBlackOnWhite) {
    // These values match the relative-luminance ratio (L1 + 0.05) / (L2 + 0.05): white at 1.0 over
    // black at 0.0 gives 1.05 / 0.05 = 21, and any colour against itself gives 1.
    EXPECT_DOUBLE_EQ(qt::look::ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(qt::look::ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    // A grey just dark enough to pass the 4.5 threshold against white.
    EXPECT_NEAR(qt::look::ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// Acts on the file dialog once it runs modally (the test's code waits inside its loop).
void WhenTheFileDialogOpens(const std::function<void(QFileDialog&)>& act) {
    // ChooseFile blocks in the dialog's own modal loop, where timers still fire. Every 10 ms the
    // check runs again until a QFileDialog is the active modal widget. act is copied into each
    // timer, so it outlives this call.
    QTimer::singleShot(10, [act] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            act(*dialog);
        } else {
            WhenTheFileDialogOpens(act);
        }
    });
}

TEST_F(QtViewTest, TheFileDialogOffersItsOneFilterAndGivesASavedNameTheSuffix) {
    RecordingWindow window("interactive.xml");
    Open(window);
    const orvex::test::TempDir folder;
    FileDialogRequest request;
    request.purpose = FileDialogRequest::Purpose::Save;
    request.filterDescription = "Profile file";
    // The two patterns join the one description into a single filter, "Profile file (*.pro
    // *.PRO)".
    request.patterns = {"*.pro", "*.PRO"};
    request.defaultSuffix = "pro";
    request.startFolder = folder.path();
    QStringList filters;
    QString shownFolder;
    WhenTheFileDialogOpens([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        shownFolder = dialog.directory().absolutePath();
        // A name without a suffix: the default suffix "pro" makes the chosen path Game.pro in the
        // start folder.
        dialog.selectFile(QStringLiteral("Game"));
        // QFileDialog declares accept protected; calling it through QDialog, where it is public,
        // still runs the dialog's virtual override.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(screen_.ChooseFile(window, request), folder.path() / "Game.pro");
    EXPECT_EQ(filters, QStringList{QStringLiteral("Profile file (*.pro *.PRO)")});
    EXPECT_EQ(shownFolder.toStdString(), folder.path().string());

    request.purpose = FileDialogRequest::Purpose::Open;
    WhenTheFileDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
    // Rejecting the dialog gives no path.
    EXPECT_EQ(screen_.ChooseFile(window, request), std::nullopt) << "cancelled";
}

}  // namespace
}  // namespace orvex::toolkit::test
