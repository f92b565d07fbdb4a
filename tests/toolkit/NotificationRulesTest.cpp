// Which changes raise notifications: the user's actions raise exactly what the real toolkit
// would, in order; the program's changes raise nothing unless asked to.

#include "ToolkitFixture.h"

#include "toolkit/Controls.h"
#include "toolkit/UserInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orvex::toolkit::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using headless::ScriptError;
using headless::ScriptedUser;
using std::chrono::milliseconds;

// The fixture opens interactive.xml. window_.notifications records each notification as "type
// name", in the order raised.
class NotificationRulesTest : public ToolkitTest {
protected:
    void SetUp() override { Open(window_); }

    // Looks up a control by name and kind, and fails the test when none matches.
    template <class T>
    T& Get(std::string_view name) {
        T* control = window_.FindControl<T>(name);
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }

    RecordingWindow window_{"interactive.xml"};
};

TEST_F(NotificationRulesTest, ProgramChangesRaiseNothing) {
    Get<Option>("rate_2").SetSelected(true);
    Get<CheckBox>("check_power").SetChecked(true);
    Get<Slider>("slider").SetValue(9);
    Get<Edit>("edit").SetText("typed by the program");
    Get<Edit>("edit").SetSelection(0, 3);
    Get<Combo>("combo").SelectItem(2);
    Get<List>("list").AddTextRow("row", 22);
    Get<List>("list").SelectItem(0);
    Get<ColorPalette>("palette").SetSelectedColor(0xFF123456);
    // Each change here uses the default notify mode, which raises nothing.
    Get<Button>("apply_btn").SetText("Again");

    EXPECT_THAT(window_.notifications, IsEmpty());
    // The model still changes: selecting rate_2 clears rate_1 with no notification.
    EXPECT_FALSE(Get<Option>("rate_1").IsSelected()) << "selecting an option clears its group";
}

TEST_F(NotificationRulesTest, ProgramChangesRaiseWhenAskedAndOnlyOnAChange) {
    auto& list = Get<List>("list");
    list.AddTextRow("a", 22);
    list.AddTextRow("b", 22);
    std::vector<Notification> seen;
    // onNotify sees whole notifications with their parameters, while notifications holds only
    // their strings.
    window_.onNotify = [&](const Notification& notification) { seen.push_back(notification); };

    EXPECT_TRUE(list.SelectItem(1, NotifyMode::Raise));
    // Reselecting the selected row still returns true, so the result says the row exists, not that
    // anything changed. It raises nothing.
    EXPECT_TRUE(list.SelectItem(1, NotifyMode::Raise));
    // Only rows 0 and 1 exist, so this call fails and raises nothing.
    EXPECT_FALSE(list.SelectItem(2, NotifyMode::Raise)) << "no such row";
    Get<Option>("rate_2").SetSelected(true, NotifyMode::Raise);
    // rate_2 is already selected, so the second call raises no second selectchanged.
    Get<Option>("rate_2").SetSelected(true, NotifyMode::Raise);

    EXPECT_THAT(window_.notifications, ElementsAre("itemselect list", "selectchanged rate_2"));
    ASSERT_EQ(seen.size(), 2U);
    // wParam is the new index 1 and lParam the old one, -1 because no row was selected before.
    EXPECT_EQ(seen[0].wParam, 1U);
    EXPECT_EQ(seen[0].lParam, -1);
}

// One scripted user action and the notifications it must raise, in order.
struct UserActionCase {
    const char* name;
    // act drives the user, and expected is the exact list of notifications in order.
    std::function<void(ScriptedUser&, WindowImplBase&)> act;
    std::vector<std::string> expected;
};

// Lets gtest print a case by its name rather than as bytes.
void PrintTo(const UserActionCase& action, std::ostream* out) { *out << action.name; }

class UserActionTest : public NotificationRulesTest, public ::testing::WithParamInterface<UserActionCase> {};

TEST_P(UserActionTest, RaisesTheNotificationsOfTheRealToolkitInOrder) {
    GetParam().act(user_, window_);
    // ElementsAreArray requires exactly these strings in this order, with nothing before or after.
    EXPECT_THAT(window_.notifications, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserActionTest,
    ::testing::Values(
        UserActionCase{"ClickButton", [](ScriptedUser& user, WindowImplBase& window) { user.Click(window, "apply_btn"); },
                       {"mouseenter apply_btn", "setfocus apply_btn", "click apply_btn"}},
        UserActionCase{"ClickOptionOfGroup", [](ScriptedUser& user, WindowImplBase& window) { user.Click(window, "rate_2"); },
                       {"mouseenter rate_2", "setfocus rate_2", "click rate_2", "selectchanged rate_2"}},
        UserActionCase{"ClickSelectedOption",
                       [](ScriptedUser& user, WindowImplBase& window) { user.Click(window, "rate_1"); },
                       {"mouseenter rate_1", "setfocus rate_1", "click rate_1"}},
        UserActionCase{"ClickOptionWithoutGroupTwice",
                       [](ScriptedUser& user, WindowImplBase& window) {
                           // The second click raises no mouseenter or setfocus, since the option
                           // is already hovered and focused. It raises click and selectchanged
                           // again.
                           user.Click(window, "loose_option");
                           user.Click(window, "loose_option");
                       },
                       {"mouseenter loose_option", "setfocus loose_option", "click loose_option",
                        "selectchanged loose_option", "click loose_option", "selectchanged loose_option"}},
        UserActionCase{"ClickCheckBox", [](ScriptedUser& user, WindowImplBase& window) { user.Click(window, "check_power"); },
                       {"mouseenter check_power", "setfocus check_power", "click check_power",
                        "selectchanged check_power", "checkclick check_power"}},
        UserActionCase{"TypeThenReturn",
                       [](ScriptedUser& user, WindowImplBase& window) {
                           // Typing gives the edit the focus without a mouseenter. Typing "12"
                           // raises textchanged once.
                           user.TypeText(window, "edit", "12");
                           user.PressReturn(window, "edit");
                       },
                       {"setfocus edit", "textchanged edit", "return edit"}},
        UserActionCase{"TypeThenClickElsewhere",
                       [](ScriptedUser& user, WindowImplBase& window) {
                           // The edit's killfocus comes after the button's mouseenter and before
                           // its setfocus.
                           user.TypeText(window, "edit", "12");
                           user.Click(window, "apply_btn");
                       },
                       {"setfocus edit", "textchanged edit", "mouseenter apply_btn", "killfocus edit",
                        "setfocus apply_btn", "click apply_btn"}},
        UserActionCase{"TypeThenLeaveFocus",
                       [](ScriptedUser& user, WindowImplBase& window) {
                           // Taking the focus away with no target raises only the edit's
                           // killfocus.
                           user.TypeText(window, "edit", "12");
                           user.LeaveFocus(window);
                       },
                       {"setfocus edit", "textchanged edit", "killfocus edit"}},
        UserActionCase{"DragSliderToANewValueThenToTheSame",
                       [](ScriptedUser& user, WindowImplBase& window) {
                           // The second drag to the same value 7 raises nothing at all.
                           user.DragSlider(window, "slider", 7);
                           user.DragSlider(window, "slider", 7);
                       },
                       {"mouseenter slider", "setfocus slider", "valuechanged slider"}},
        UserActionCase{"PickComboItem", [](ScriptedUser& user, WindowImplBase& window) { user.PickItem(window, "combo", 2); },
                       {"mouseenter combo", "setfocus combo", "itemselect combo"}},
        UserActionCase{"PickColour",
                       [](ScriptedUser& user, WindowImplBase& window) { user.PickColour(window, "palette", 0xFFFF0000); },
                       {"mouseenter palette", "setfocus palette", "colorchanged palette"}},
        UserActionCase{"HoverFromOneControlToAnotherAndAway",
                       [](ScriptedUser& user, WindowImplBase& window) {
                           // Moving on raises the left control's mouseleave before the next one's
                           // mouseenter.
                           user.Hover(window, "apply_btn");
                           user.Hover(window, "check_power");
                           user.LeavePointer(window);
                       },
                       {"mouseenter apply_btn", "mouseleave apply_btn", "mouseenter check_power",
                        "mouseleave check_power"}}),
    [](const ::testing::TestParamInfo<UserActionCase>& action) { return std::string(action.param.name); });

TEST_F(NotificationRulesTest, UserActionsChangeTheModel) {
    user_.Click(window_, "rate_2");
    user_.Click(window_, "check_power");
    user_.TypeText(window_, "edit", "abcdefg");
    user_.DragSlider(window_, "slider", 99);
    user_.PickItem(window_, "combo", 1);

    EXPECT_FALSE(Get<Option>("rate_1").IsSelected());
    EXPECT_TRUE(Get<Option>("rate_2").IsSelected());
    EXPECT_TRUE(Get<CheckBox>("check_power").IsChecked());
    // "abcdefg" is cut to five characters, and the caret stands after the fifth.
    EXPECT_EQ(Get<Edit>("edit").Text(), "abcde") << "cut to maxchars";
    EXPECT_EQ(Get<Edit>("edit").Selection(), (TextSelection{5, 5})) << "the caret follows the typing";
    EXPECT_EQ(Get<Slider>("slider").Value(), 10) << "held in the range";
    EXPECT_EQ(Get<Combo>("combo").SelectedIndex(), 1);
    // The control of the last action, the combo, holds the focus.
    EXPECT_EQ(window_.FocusedControl(), window_.FindControl("combo"));
}

TEST_F(NotificationRulesTest, ItemSelectCarriesTheNewAndTheOldIndex) {
    Get<Combo>("combo").SelectItem(1);
    std::vector<Notification> seen;
    window_.onNotify = [&](const Notification& notification) { seen.push_back(notification); };
    user_.PickItem(window_, "combo", 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().type, "itemselect");
    EXPECT_EQ(seen.back().wParam, 2U);
    // wParam is the new index 2 and lParam the old index 1, set by the program earlier without
    // notifying.
    EXPECT_EQ(seen.back().lParam, 1);
}

TEST_F(NotificationRulesTest, ClickingAListRowSelectsIt) {
    auto& list = Get<List>("list");
    list.AddTextRow("first", 22);
    list.AddTextRow("second", 22);
    // Clicking the row control directly raises the notifications under the list's name, not the
    // row's.
    ASSERT_TRUE(UserInput::Click(*list.Row(1)));
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_THAT(window_.notifications, ElementsAre("mouseenter list", "setfocus list", "itemselect list"));
}

// What an edit says at each "killfocus" about the user's changes since it took the focus; its
// text is "0" (the program's) to begin with.
struct EditLeftCase {
    const char* name;
    std::function<void(ScriptedUser&, WindowImplBase&)> act;
    // One value for each killfocus of the edit, in order.
    std::vector<bool> changedWhenLeft;
};

void PrintTo(const EditLeftCase& row, std::ostream* out) { *out << row.name; }

class EditLeftTest : public NotificationRulesTest, public ::testing::WithParamInterface<EditLeftCase> {};

TEST_P(EditLeftTest, TheEditKnowsWhetherTheUserChangedItsTextSinceItTookTheFocus) {
    auto& edit = Get<Edit>("edit");
    // The program's SetText sets the starting text "0" and does not count as a user change.
    edit.SetText("0");
    std::vector<bool> changedWhenLeft;
    window_.onNotify = [&](const Notification& notification) {
        // Reads UserChangedText at the moment of each killfocus of this edit.
        if (notification.type == notify::kKillFocus && notification.sender == &edit) {
            changedWhenLeft.push_back(edit.UserChangedText());
        }
    };
    GetParam().act(user_, window_);
    EXPECT_EQ(changedWhenLeft, GetParam().changedWhenLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditLeftTest,
    ::testing::Values(
        EditLeftCase{"PassedThrough",
                     [](ScriptedUser& user, WindowImplBase& window) {
                         user.Click(window, "edit");
                         user.Click(window, "apply_btn");
                     },
                     {false}},
        EditLeftCase{"Typed",
                     [](ScriptedUser& user, WindowImplBase& window) {
                         user.TypeText(window, "edit", "50");
                         user.LeaveFocus(window);
                     },
                     {true}},
        EditLeftCase{"TypedWhatItHeld",
                     [](ScriptedUser& user, WindowImplBase& window) {
                         // Typing the text the edit already held leaves it unchanged, so the flag
                         // is false.
                         user.TypeText(window, "edit", "0");
                         user.LeaveFocus(window);
                     },
                     {false}},
        EditLeftCase{"TypedAndTypedBack",
                     [](ScriptedUser& user, WindowImplBase& window) {
                         // Typing "05" and then "0" ends on the text held at focus, so the flag is
                         // false at leaving.
                         user.TypeText(window, "edit", "05");
                         user.TypeText(window, "edit", "0");
                         user.Click(window, "apply_btn");
                     },
                     {false}},
        EditLeftCase{"TypedThenReturnThenLeft",
                     [](ScriptedUser& user, WindowImplBase& window) {
                         // Return does not clear the flag; it is still true when the focus leaves.
                         user.TypeText(window, "edit", "7");
                         user.PressReturn(window, "edit");
                         user.LeaveFocus(window);
                     },
                     {true}},
        EditLeftCase{"ProgramChangedItWhileFocused",
                     [](ScriptedUser& user, WindowImplBase& window) {
                         user.Click(window, "edit");
                         // A change made by the program while the edit has the focus is not a user
                         // change.
                         window.FindControl<Edit>("edit")->SetText("800");
                         user.LeaveFocus(window);
                     },
                     {false}},
        EditLeftCase{"ChangedOnceThenPassedThroughAgain",
                     [](ScriptedUser& user, WindowImplBase& window) {
                         user.TypeText(window, "edit", "50");
                         user.LeaveFocus(window);
                         // Taking the focus again starts a new count, so the second leaving
                         // reports false.
                         user.Click(window, "edit");
                         user.LeaveFocus(window);
                     },
                     {true, false}}),
    [](const ::testing::TestParamInfo<EditLeftCase>& row) { return std::string(row.param.name); });

struct UnreachableCase {
    const char* name;
    std::function<void(ScriptedUser&, WindowImplBase&)> act;
};

void PrintTo(const UnreachableCase& unreachable, std::ostream* out) { *out << unreachable.name; }

class UnreachableTest : public NotificationRulesTest, public ::testing::WithParamInterface<UnreachableCase> {};

// An unreachable target throws before anything is raised, not even a mouseenter.
TEST_P(UnreachableTest, IsAScriptErrorAndRaisesNothing) {
    EXPECT_THROW(GetParam().act(user_, window_), ScriptError);
    EXPECT_THAT(window_.notifications, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreachableTest,
    ::testing::Values(
        UnreachableCase{"DisabledButton", [](ScriptedUser& user, WindowImplBase& window) { user.Click(window, "disabled_btn"); }},
        UnreachableCase{"ButtonInAHiddenContainer",
                        [](ScriptedUser& user, WindowImplBase& window) { user.Click(window, "hidden_btn"); }},
        UnreachableCase{"AbsentControl", [](ScriptedUser& user, WindowImplBase& window) { user.Click(window, "ms_1_none"); }},
        UnreachableCase{"WrongKind", [](ScriptedUser& user, WindowImplBase& window) { user.TypeText(window, "combo", "x"); }},
        UnreachableCase{"ItemOutOfRange", [](ScriptedUser& user, WindowImplBase& window) { user.PickItem(window, "combo", 3); }},
        UnreachableCase{"RowOfAnEmptyList", [](ScriptedUser& user, WindowImplBase& window) { user.PickRow(window, "list", 0); }}),
    [](const ::testing::TestParamInfo<UnreachableCase>& unreachable) { return std::string(unreachable.param.name); });

// The killfocus handler deletes the row holding row_btn, so the click stops there. There is no
// setfocus or click for row_btn, and no control is left focused or hovered.
TEST_F(NotificationRulesTest, AnActionStopsOnceAHandlerRemovedItsControl) {
    auto& list = Get<List>("list");
    ASSERT_NE(list.AddTemplateRow("button_row.xml", 30), nullptr);
    // Like an editor that rebuilds its rows when an edit loses the focus.
    window_.onNotify = [&](const Notification& notification) {
        if (notification.type == notify::kKillFocus) {
            list.RemoveAllRows();
        }
    };
    user_.TypeText(window_, "edit", "5");
    user_.Click(window_, "row_btn");

    EXPECT_THAT(window_.notifications,
                ElementsAre("setfocus edit", "textchanged edit", "mouseenter row_btn", "killfocus edit"));
    EXPECT_EQ(window_.FocusedControl(), nullptr);
    EXPECT_EQ(window_.HoveredControl(), nullptr);
}

TEST_F(NotificationRulesTest, RowsFromATemplateHaveTheirSubControls) {
    auto& list = Get<List>("list");
    for (int row = 0; row < 3; ++row) {
        ListRow* added = list.AddTemplateRow("row.xml", 30);
        ASSERT_NE(added, nullptr);
        // Each row has its own copy of the template's controls, so setting one row's label leaves
        // the others alone.
        added->FindControl<Label>("delay")->SetText(std::to_string(row * 10));
    }
    // A template that is missing gives nullptr and adds no row, so the count stays 3.
    EXPECT_EQ(list.AddTemplateRow("absent.xml", 30), nullptr);
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Row(2)->FindControl<Label>("delay")->Text(), "20");
    EXPECT_EQ(list.Row(1)->GetRect().Height(), 30);

    list.SelectItem(2);
    list.RemoveRow(0);
    // Removing row 0 moves the selected row from index 2 to 1.
    EXPECT_EQ(list.SelectedIndex(), 1) << "the selection follows its row";
    list.RemoveRow(1);
    EXPECT_EQ(list.SelectedIndex(), -1) << "removing the selected row leaves none selected";
    EXPECT_THAT(window_.notifications, IsEmpty());
}

TEST_F(NotificationRulesTest, ControlTimersRaiseTimerNotificationsUntilKilledOrRemoved) {
    auto& list = Get<List>("list");
    ListRow& row = list.AddTextRow("row", 22);
    row.SetName("row_0");
    std::vector<Notification> seen;
    window_.onNotify = [&](const Notification& notification) { seen.push_back(notification); };
    // Control timers are keyed by control and id, so the window timer with id 6 is a different
    // timer.
    window_.SetControlTimer(list, 6, milliseconds(50));
    window_.SetControlTimer(row, 28, milliseconds(50));
    window_.SetTimer(6, milliseconds(50));

    // At 50 ms each of the three timers fires once.
    loop_.AdvanceBy(milliseconds(50));
    window_.KillControlTimer(list, 6);
    list.RemoveAllRows();
    // With the list's timer killed and the row removed, only the window timer fires in the next
    // 100 ms, at 100 and 150.
    loop_.AdvanceBy(milliseconds(100));

    EXPECT_THAT(window_.notifications, ElementsAre("timer list", "timer row_0"));
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].wParam, 6U);
    EXPECT_EQ(seen[1].wParam, 28U);
    // The window timer fired at 50, 100 and 150 ms, and never appears in notifications.
    EXPECT_THAT(window_.timers, ElementsAre(6U, 6U, 6U)) << "the window timer of the same id is separate";
}

}  // namespace
}  // namespace orvex::toolkit::test
