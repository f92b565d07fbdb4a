// What the keyboard does to the model: the focus coming from the keyboard scrolls the control
// into sight, a list's keys move its selection (which stays in sight) as a click on a row does,
// and Return and Escape click a window's default and cancel buttons as the pointer would.

#include "ToolkitFixture.h"

#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/UserInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::toolkit::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kListRows = 10;
constexpr int kRowHeight = 22;

class KeyboardRulesTest : public ToolkitTest {
protected:
    void SetUp() override {
        Open(window_);
        for (int row = 0; row < kListRows; ++row) {
            List().AddTextRow("row " + std::to_string(row), kRowHeight);
        }
    }

    [[nodiscard]] toolkit::List& List() { return *window_.FindControl<toolkit::List>("list"); }
    [[nodiscard]] Container& Pane() { return *window_.FindControl<Container>("pane"); }

    // Whether the whole of control lies inside the part of container that shows.
    static bool InSight(const Control& control, const Container& container) {
        const Rect shown = container.GetRect().Deflated(container.Inset());
        const Rect rect = control.GetRect();
        return rect.top >= shown.top && rect.bottom <= shown.bottom;
    }

    RecordingWindow window_{"keyboard.xml"};
};

TEST_F(KeyboardRulesTest, TheFocusFromTheKeyboardScrollsTheControlIntoSight) {
    const Control& deepEdit = *window_.FindControl("deep_edit");
    ASSERT_FALSE(InSight(deepEdit, Pane()));

    user_.TabTo(window_, "deep_edit");
    EXPECT_TRUE(InSight(deepEdit, Pane())) << "scrolled by " << Pane().ScrollPosition();
    EXPECT_EQ(Pane().ScrollPosition(), 60) << "just enough";
    EXPECT_EQ(window_.FocusedControl(), &deepEdit);

    user_.TabTo(window_, "top_btn");
    EXPECT_EQ(Pane().ScrollPosition(), 0);
    EXPECT_THAT(window_.notifications, ElementsAre("setfocus deep_edit", "killfocus deep_edit", "setfocus top_btn"));
}

// The control is under the pointer already; moving what was clicked would move it away.
TEST_F(KeyboardRulesTest, TheFocusFromAClickScrollsNothing) {
    user_.Click(window_, "deep_edit");
    EXPECT_EQ(window_.FocusedControl(), window_.FindControl("deep_edit"));
    EXPECT_EQ(Pane().ScrollPosition(), 0);
}

struct ListKeyCase {
    int selected;
    ListKey key;
    int expected;
};

// A page is the four rows the list shows whole; without a selection the keys start before the
// first row.
TEST_F(KeyboardRulesTest, AListsKeysMoveItsSelectionAndKeepItInSight) {
    const std::vector<ListKeyCase> cases{
        {-1, ListKey::Down, 0}, {-1, ListKey::Up, 0},       {-1, ListKey::End, 9},      {0, ListKey::Down, 1},
        {0, ListKey::Up, 0},    {3, ListKey::PageDown, 7},  {7, ListKey::PageDown, 9},  {9, ListKey::PageUp, 5},
        {2, ListKey::PageUp, 0}, {5, ListKey::Home, 0},     {5, ListKey::End, 9},       {9, ListKey::Down, 9},
    };
    for (const ListKeyCase& step : cases) {
        List().SelectItem(step.selected);
        window_.notifications.clear();
        user_.PressListKey(window_, "list", step.key);

        const std::string where = "from row " + std::to_string(step.selected) + ", key " +
                                  std::to_string(static_cast<int>(step.key));
        EXPECT_EQ(List().SelectedIndex(), step.expected) << where;
        EXPECT_TRUE(InSight(*List().Row(step.expected), List())) << where;
        const std::vector<std::string> raised = window_.notifications;
        if (step.selected == step.expected) {
            EXPECT_THAT(raised, IsEmpty()) << where;
        } else {
            EXPECT_THAT(raised, ::testing::Contains("itemselect list")) << where;
            EXPECT_THAT(raised, ::testing::Not(::testing::Contains("mouseenter list"))) << where << ": no pointer";
        }
    }
    EXPECT_EQ(window_.FocusedControl(), &List());
}

// A row the program selects (a profile added below the visible rows, the current one at start)
// comes into sight too.
TEST_F(KeyboardRulesTest, ARowTheProgramSelectsComesIntoSight) {
    ASSERT_FALSE(InSight(*List().Row(8), List()));
    List().SelectItem(8);
    EXPECT_TRUE(InSight(*List().Row(8), List()));
    List().AddTextRow("added", kRowHeight);
    List().SelectItem(kListRows, NotifyMode::Raise);
    EXPECT_TRUE(InSight(*List().Row(kListRows), List()));
}

TEST_F(KeyboardRulesTest, ReturnAndEscapeClickAsThePointerWould) {
    user_.TypeText(window_, "name_edit", "Game");
    window_.notifications.clear();
    user_.PressEscapeKey(window_);
    EXPECT_THAT(window_.notifications,
                ElementsAre("mouseenter cancel_btn", "killfocus name_edit", "setfocus cancel_btn", "click cancel_btn"))
        << "the field is left first, as when the pointer clicks";

    struct Case {
        const char* focused;
        const char* clicked;
    };
    for (const Case& step : {Case{"name_edit", "ok_btn"}, Case{"check", "ok_btn"}, Case{"top_btn", "ok_btn"},
                             Case{"cancel_btn", "cancel_btn"}}) {
        UserInput::Focus(*window_.FindControl(step.focused), FocusMove::Keyboard);
        window_.clicks.clear();
        user_.PressReturnKey(window_);
        EXPECT_THAT(window_.clicks, ElementsAre(step.clicked)) << "Return with the focus on " << step.focused;
    }
    EXPECT_FALSE(window_.FindControl<CheckBox>("check")->IsChecked());
}

TEST_F(KeyboardRulesTest, ReturnAndEscapeClickOnlyWhatTheUserCouldClick) {
    window_.FindControl("ok_btn")->SetEnabled(false);
    window_.FindControl("cancel_btn")->SetVisible(false);
    UserInput::Focus(*window_.FindControl("name_edit"), FocusMove::Keyboard);
    EXPECT_FALSE(UserInput::PressReturnKey(window_));
    EXPECT_FALSE(UserInput::PressEscapeKey(window_));

    EXPECT_THAT(window_.clicks, IsEmpty());

    RecordingWindow plain("interactive.xml");
    Open(plain);
    EXPECT_FALSE(UserInput::PressReturnKey(plain)) << "a window without a default button";
    EXPECT_FALSE(UserInput::PressEscapeKey(plain));
    EXPECT_THAT(plain.clicks, IsEmpty());
    UserInput::Focus(*plain.FindControl("apply_btn"), FocusMove::Keyboard);
    EXPECT_TRUE(UserInput::PressReturnKey(plain));
    EXPECT_THAT(plain.clicks, ElementsAre("apply_btn")) << "there Return presses the focused button";
}

// A dialog's first field: the program gives it the focus without a notification.
TEST_F(KeyboardRulesTest, TheProgramGivesTheFocusSilently) {
    window_.SetFocus(*window_.FindControl("name_edit"));
    EXPECT_EQ(window_.FocusedControl(), window_.FindControl("name_edit"));
    window_.SetFocus(*window_.FindControl("caption"));
    EXPECT_EQ(window_.FocusedControl(), window_.FindControl("name_edit")) << "a label takes no focus";
    EXPECT_THAT(window_.notifications, IsEmpty());
}

}  // namespace
}  // namespace orvex::toolkit::test
