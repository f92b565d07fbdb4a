/*
 * Tests language switching and layout on windows opened from skin files through the ToolkitTest
 * fixture. The language tests load a language file, open a RecordingWindow and compare what
 * user_.TextOf shows and what the resources resolve. TextChanges reads the headless front end's
 * log of control changes to find which controls were told they have a new text. Clearing that log
 * before a switch leaves only the changes the switch caused. The layout tests compare control
 * rectangles after opening, after visibility changes and after scrolling. The later rectangles
 * show that the toolkit lays the window out again without being asked.
 */
#include "ToolkitFixture.h"

#include "toolkit/Controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvex::toolkit::test {
namespace {

using ::testing::UnorderedElementsAre;

using LanguageTest = ToolkitTest;

// The names of the controls the front end was told had a new text.
std::vector<std::string> TextChanges(const headless::HeadlessFrontEnd& screen) {
    // The names come out in the order the front end logged them, and a control appears once for
    // each text change.
    std::vector<std::string> names;
    for (const auto& record : screen.ControlChanges()) {
        // Only text changes count; other kinds of change in the same log are skipped.
        if (record.change == ControlChange::Text) {
            names.push_back(record.control->Name());
        }
    }
    return names;
}

// ok_btn, combo_lan and included_label hold keys, but plain_label holds a literal text. So
// plain_label keeps "Hello" and is missing from the change list.
TEST_F(LanguageTest, SwitchingTheLanguageReResolvesEveryResourceText) {
    ASSERT_TRUE(toolkit_.LoadLanguage("lan/A.xml"));
    RecordingWindow window("kinds.xml");
    Open(window);
    const ResourceManager& resources = toolkit_.GetResources();
    EXPECT_EQ(user_.TextOf(window, "ok_btn"), "OK");
    EXPECT_EQ(user_.TextOf(window, "plain_label"), "Hello");
    // A combo item holds a key, resolved through the resources rather than through the control.
    EXPECT_EQ(resources.TextOf(window.FindControl<Combo>("combo_lan")->Item(1)), "English");
    // After this clear, the log holds only what the language switch causes.
    screen_.ClearControlChanges();

    ASSERT_TRUE(toolkit_.LoadLanguage("lan/B.xml"));

    EXPECT_EQ(user_.TextOf(window, "ok_btn"), "确定");
    EXPECT_EQ(user_.TextOf(window, "included_label"), "部分");
    EXPECT_EQ(user_.TextOf(window, "plain_label"), "Hello");
    EXPECT_EQ(resources.TextOf(window.FindControl<Combo>("combo_lan")->Item(1)), "英文");
    // The order is not checked, only which controls changed, each of them once.
    EXPECT_THAT(TextChanges(screen_), UnorderedElementsAre("ok_btn", "combo_lan", "included_label"));
}

TEST_F(LanguageTest, TheFlagDecidesWhetherATextIsAKey) {
    ASSERT_TRUE(toolkit_.LoadLanguage("lan/A.xml"));
    RecordingWindow window("kinds.xml");
    Open(window);
    auto* label = window.FindControl<Label>("plain_label");
    label->SetText("exit_text");
    // The flag is off here, so "exit_text" is shown as written even though it is a key.
    EXPECT_EQ(user_.TextOf(window, "plain_label"), "exit_text");
    label->SetResourceText(true);
    EXPECT_EQ(user_.TextOf(window, "plain_label"), "Exit");
    // The flag stays on after SetText, so the new text is looked up as a key as well.
    label->SetText("no_such_key");
    EXPECT_EQ(user_.TextOf(window, "plain_label"), "") << "a key without a text shows nothing";
}

TEST_F(LanguageTest, AFileThatCannotBeReadKeepsTheLanguage) {
    ASSERT_TRUE(toolkit_.LoadLanguage("lan/A.xml"));
    // The failed load returns false and leaves the texts of A in place, as the next line checks.
    EXPECT_FALSE(toolkit_.LoadLanguage("lan/absent.xml"));
    EXPECT_EQ(toolkit_.GetResources().Text("ok_text"), "OK");
}

using LayoutTest = ToolkitTest;

TEST_F(LayoutTest, StacksChildrenWithFixedSizesPaddingAndInsets) {
    RecordingWindow window("layout.xml");
    Open(window);
    // The row is 180 wide (10 to 190) and 30 tall. The children split this width below.
    EXPECT_EQ(window.FindControl("row")->GetRect(), (Rect{10, 10, 190, 40}));
    EXPECT_EQ(window.FindControl("fixed")->GetRect(), (Rect{10, 10, 60, 40}));
    // fixed takes 50, and 5 comes before flexible_1. The 125 left are split 62 to flexible_1 and
    // 63 to flexible_2.
    EXPECT_EQ(window.FindControl("flexible_1")->GetRect(), (Rect{65, 10, 127, 40}));
    EXPECT_EQ(window.FindControl("hidden")->GetRect(), Rect{}) << "a hidden control takes no space";
    EXPECT_EQ(window.FindControl("flexible_2")->GetRect(), (Rect{127, 10, 190, 20})) << "the last flexible one takes the rest";
    EXPECT_EQ(window.FindControl("scroller")->GetRect(), (Rect{10, 45, 190, 90}));

    window.FindControl("fixed")->SetVisible(false);
    // With fixed hidden, the 5 before flexible_1 stays. The remaining 175 split as 87 and 88, so
    // flexible_1 ends at 15 + 87 = 102.
    EXPECT_EQ(window.FindControl("flexible_1")->GetRect(), (Rect{15, 10, 102, 40})) << "laid out again";
}

TEST_F(LayoutTest, ScrollsContentTallerThanItsContainer) {
    RecordingWindow window("layout.xml");
    Open(window);
    auto* scroller = window.FindControl<VerticalLayout>("scroller");
    ASSERT_NE(scroller, nullptr);
    // block_3 ends at 105, below the scroller's bottom of 90, so the content overflows by 15.
    EXPECT_EQ(window.FindControl("block_3")->GetRect(), (Rect{10, 85, 190, 105}));

    scroller->ScrollToEnd();
    // 15 = 105 - 90, the smallest scroll that brings the last block's bottom to the scroller's
    // bottom. Every block moves up by 15, e.g. block_1 from 45 to 30.
    EXPECT_EQ(scroller->ScrollPosition(), 15);
    EXPECT_EQ(window.FindControl("block_1")->GetRect(), (Rect{10, 30, 190, 50}));
    EXPECT_EQ(window.FindControl("block_3")->GetRect(), (Rect{10, 70, 190, 90}));

    scroller->ScrollIntoView(*window.FindControl("block_1"));
    // block_1 sits above the view at position 15, so bringing it into view scrolls back to 0.
    EXPECT_EQ(scroller->ScrollPosition(), 0);
}

// Rows shown and hidden change the section's height and move what follows it; its fixed
// height does not count.
TEST_F(LayoutTest, AContainerThatFitsItsContentIsAsTallAsItsVisibleRows) {
    RecordingWindow window("fit.xml");
    Open(window);
    Control& section = *window.FindControl("section");
    EXPECT_EQ(section.GetRect(), (Rect{0, 20, 200, 90}));  // 4 + 20 + 5 + 30 + 5 + 6
    // The footer starts 8 below the section's bottom of 90 and is 20 tall.
    EXPECT_EQ(window.FindControl("footer")->GetRect(), (Rect{0, 98, 200, 118}));

    window.FindControl("row_3")->SetVisible(true);
    EXPECT_EQ(section.GetRect(), (Rect{0, 20, 200, 110}));
    // row_3 follows row_2 (49 to 79) after a gap of 5. The section grows by row_3's 20, and the
    // footer moves down by the same 20.
    EXPECT_EQ(window.FindControl("row_3")->GetRect(), (Rect{0, 84, 200, 104}));
    EXPECT_EQ(window.FindControl("footer")->GetRect(), (Rect{0, 118, 200, 138}));

    window.FindControl("row_1")->SetVisible(false);
    window.FindControl("row_2")->SetVisible(false);
    window.FindControl("row_3")->SetVisible(false);
    // 20 + 4 + 6 = 30: the top and bottom inset are all that is left of the section.
    EXPECT_EQ(section.GetRect(), (Rect{0, 20, 200, 30})) << "only the inset is left";
    EXPECT_EQ(window.FindControl("footer")->GetRect(), (Rect{0, 38, 200, 58}));
}

TEST_F(LayoutTest, ATabLayoutShowsOnlyItsSelectedPage) {
    RecordingWindow window("kinds.xml");
    Open(window);
    auto* tabs = window.FindControl<TabLayout>("tabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(user_.IsDisplayed(window, "included_button"));
    EXPECT_FALSE(window.FindControl("tab_1")->GetRect().Width() == 0);

    // Index -1 selects no page. SelectItem returns true for it, and every page and its controls
    // are then neither displayed nor given space.
    ASSERT_TRUE(tabs->SelectItem(-1));
    EXPECT_FALSE(user_.IsDisplayed(window, "included_button"));
    EXPECT_FALSE(user_.IsDisplayed(window, "tab_0"));
    EXPECT_EQ(window.FindControl("tab_1")->GetRect(), Rect{});
    // A control that is not displayed cannot be clicked; the scripted user throws instead.
    EXPECT_THROW(user_.Click(window, "included_button"), headless::ScriptError);

    ASSERT_TRUE(tabs->SelectItem(0));
    EXPECT_TRUE(user_.IsDisplayed(window, "tab_0"));
    // Page index 2 does not exist, so SelectItem returns false.
    EXPECT_FALSE(tabs->SelectItem(2));
}

}  // namespace
}  // namespace orvex::toolkit::test
