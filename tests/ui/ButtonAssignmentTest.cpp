// The button assignment menu as a user works it: the menu opens beside its key button, an item
// writes the current profile's button, keeps some button on the left click, opens the key
// combination and macro dialogs, rewrites the label and asks for an apply.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "device/model/TextField.h"
#include "macros/HookFunctionTable.h"
#include "storage/MacroLibrary.h"
#include "support/ShownNames.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/MenuWindow.h"
#include "toolkit/ResourceManager.h"
#include "ui/AssignMenuItems.h"
#include "ui/HostedPageTest.h"
#include "ui/MS_1_Page.h"

namespace orvex::ui {
namespace {

// Keys by their position (set-1 make codes), and a virtual key as the hook library reports it.
constexpr std::uint32_t kScanCodeA = 0x1E;
// Only the key's position matters to the dialog; the fields show it as a key name (0x1E shows as
// "A") and store their own code for it.
constexpr std::uint32_t kScanCodeTab = 0x0F;
constexpr std::uint32_t kVirtualKeyF5 = 0x74;

// The hosted page over a profile library and a macro library written to the test's data folder,
// with helpers that work the page through its controls as a user would.
class ButtonAssignmentTest : public HostedPageTest {
protected:
    void SetUp() override {
        HostedPageTest::SetUp();
        // The macros must be on disk before LoadPageData, which reads the library from the same
        // data path; page_.Macros() later returns these records.
        StoreMacros();
        page_.LoadPageData(data_.path());
        // Drains whatever the load queued on the loop, so its effects come before the count is
        // reset below.
        loop_.RunPending();
        // Zeroed so that each test counts only the applies its own actions ask for, not any the
        // load produced.
        window_.applyRequests = 0;
    }

    // The library: "Combo1" with 46 events, "Burst2" with 2.
    void StoreMacros() {
        storage::MacroLibrary macros;
        storage::MacroLibraryStore store(data_.path());
        std::string error;
        MacroRecord& combo = storage::CreateMacro(macros, u"Combo", store, error);
        // Filled to capacity so the copy test compares a full event array, not just a prefix.
        combo.eventCount = static_cast<std::int32_t>(kMacroEventCapacity);
        for (std::size_t index = 0; index < kMacroEventCapacity; ++index) {
            // Each event differs from its neighbours: index 0 gives {4, 1, 20}, index 1 gives {5,
            // 2, 21}, so a shifted or truncated copy fails the memcmp.
            combo.events[index] = {static_cast<std::uint8_t>(4 + index), static_cast<std::uint8_t>(1 + index % 2),
                                   static_cast<std::uint16_t>(20 + index)};
        }
        MacroRecord& burst = storage::CreateMacro(macros, u"Burst", store, error);
        burst.eventCount = 2;
        burst.events[0] = {241, 1, 30};
        burst.events[1] = {241, 2, 10};
        // A failed ASSERT here ends only this helper; the test is marked failed and SetUp goes on
        // loading the page.
        ASSERT_TRUE(store.SaveMacroLibrary(macros, error)) << error;
    }

    // entry is 0-based, while key buttons are named from 1: ms_1_btn_key_5 edits Button(4), as
    // MenuButtonIndex confirms in the menu test.
    [[nodiscard]] ButtonSlot& Button(std::size_t entry) { return page_.CurrentProfile()->buttons[entry]; }
    [[nodiscard]] std::string Label(int keyButton) {
        // The label is the text of the key button itself, rewritten by the page whenever the
        // button's function changes.
        return user_.TextOf(window_, "ms_1_btn_key_" + std::to_string(keyButton));
    }
    int ApplyRequests() {
        // Runs the loop first so that apply requests still queued on it are counted.
        loop_.RunPending();
        return window_.applyRequests;
    }

    // Presses and releases a key in a key field of window (without the hook library, the
    // window's own keys stand in for it).
    void PressKeyIn(toolkit::WindowImplBase& window, std::string_view field, std::uint32_t scanCode) {
        // The click gives the field the focus first; a key pressed before the field had the focus
        // is not taken (see the Tab test).
        user_.Click(window, field);
        user_.PressKey(window, scanCode);
        user_.ReleaseKey(window, scanCode);
        loop_.RunPending();
    }

    // Opens key button keyButton's menu, chooses item and runs the command (and the dialogs it
    // opens, answered by answers queued before).
    void Choose(int keyButton, std::string_view item) {
        // Clicking a key button opens its assignment menu beside it and makes that button the one
        // the command will edit.
        user_.Click(window_, "ms_1_btn_key_" + std::to_string(keyButton));
        user_.ChooseMenuItem(item);
        // Runs the chosen command together with any modal dialogs it opens; each dialog is
        // answered by the next handler queued with AnswerNextModal.
        loop_.RunPending();
    }
};

// One menu command: the name passed to the page, the kind the button must then hold and the
// English label it must show.
struct ItemCase {
    const char* item;
    std::uint8_t kind;
    const char* label;
};

// Lets gtest show the item name instead of raw bytes when naming a failing case.
void PrintTo(const ItemCase& row, std::ostream* out) { *out << row.item; }

class MenuItemTest : public ButtonAssignmentTest, public ::testing::WithParamInterface<ItemCase> {};

// Names are compared ignoring case; a name the table lacks gives the left click.
TEST_P(MenuItemTest, SetsTheKindRewritesTheLabelAndApplies) {
    const ItemCase& row = GetParam();
    // Selects key button 2, so the command edits entry 1; the command is then sent directly so
    // that names no menu item carries, in other cases or unknown, reach the page.
    user_.Click(window_, "ms_1_btn_key_2");
    page_.OnAssignMenuCommand(row.item);
    EXPECT_EQ(Button(1).assignment, row.kind);
    EXPECT_EQ(Label(2), row.label);
    EXPECT_EQ(ApplyRequests(), 1);
}

// "MS_1_Volume_Up" gives the same 69 as "ms_1_volume_up" in the table, and an unknown name falls
// back to kind 1, the left click.
INSTANTIATE_TEST_SUITE_P(Items, MenuItemTest,
                         ::testing::Values(ItemCase{"ms_1_scroll", 3, "Middle Click"},
                                           ItemCase{"MS_1_Volume_Up", 69, "Volume Up"},
                                           ItemCase{"ms_1_button_off", 0, "Disabled"},
                                           ItemCase{"ms_1_no_such_function", 1, "Left Click"}));

TEST_F(ButtonAssignmentTest, AnItemChosenFromTheMenuReachesItsButtonEvenWhenNothingChanges) {
    // Entry 4 starts with kind 7, the DPI Up function, so choosing ms_1_dpi_up changes nothing and
    // must still request an apply.
    ASSERT_EQ(Button(4).assignment, 7);
    Choose(5, "ms_1_dpi_up");
    EXPECT_EQ(Button(4).assignment, 7);
    EXPECT_EQ(ApplyRequests(), 1);
    Choose(7, "ms_1_mute");
    EXPECT_EQ(Button(6).assignment, 71);
    EXPECT_EQ(Label(7), "Mute");
    EXPECT_EQ(ApplyRequests(), 2);
}

// The menu's functions as written down for the mouse: the item that chooses each (none for the
// kinds only a stored or imported profile carries) and the language key of the button's label
// (none for the key combination and the macro, whose labels are composed).
struct FunctionRow {
    std::string_view item;
    std::uint8_t kind;
    std::string_view labelKey;
};

// Rows with an empty item (kinds 39, 51, 54, 55 and 56) have no menu entry; rows with an empty
// label key (16 and 17) have labels composed from the button's data.
constexpr std::array<FunctionRow, 57> kFunctionRows{{
    {"ms_1_button_off", 0, "button_off_text"},
    {"ms_1_click", 1, "left_click_text"},
    {"ms_1_menu", 2, "right_click_text"},
    {"ms_1_scroll", 3, "wheel_click_text"},
    {"ms_1_forward", 4, "forward_text"},
    {"ms_1_backward", 5, "backward_text"},
    {"ms_1_dpi_cycle", 6, "dpi_cycle_text"},
    {"ms_1_dpi_up", 7, "dpi_up_text"},
    {"ms_1_dpi_down", 8, "dpi_down_text"},
    {"ms_1_double_click", 9, "double_click_text"},
    {"ms_1_fire_button", 10, "fire_button_text"},
    {"ms_1_scroll_up", 11, "scroll_up_text"},
    {"ms_1_scroll_down", 12, "scroll_down_text"},
    {"ms_1_titl_left", 13, "titl_left_text"},
    {"ms_1_titl_right", 14, "titl_right_text"},
    {"ms_1_shortcut", 16, ""},
    {"ms_1_select_macro", 17, ""},
    {"ms_1_easy_aim", 22, "easy_aim_text"},
    {"ms_1_led_loop", 23, "led_loop_text"},
    {"ms_1_cut", 32, "cut_text"},
    {"ms_1_copy", 33, "copy_text"},
    {"ms_1_paste", 34, "paste_text"},
    {"ms_1_open", 35, "open_text"},
    {"ms_1_save", 36, "save_text"},
    {"ms_1_find", 37, "find_text"},
    {"ms_1_redo", 38, "redo_text"},
    {"", 39, "undo_text"},
    {"ms_1_select_all", 40, "select_all_text"},
    {"ms_1_print", 41, "print_text"},
    {"ms_1_close_window", 42, "close_window_text"},
    {"ms_1_swap_windows", 43, "swap_windows_text"},
    {"ms_1_show_desktop", 44, "show_desktop_text"},
    {"ms_1_run_command", 45, "run_command_text"},
    {"ms_1_lock_pc", 46, "lock_pc_text"},
    {"ms_1_screen_capture", 50, "screen_capture_text"},
    {"", 51, "task_view_text"},
    {"", 54, "profile_cycle_text"},
    {"", 55, "profile_up_text"},
    {"", 56, "profile_down_text"},
    {"ms_1_media_player", 64, "media_player_text"},
    {"ms_1_play_pause", 65, "play_pause_text"},
    {"ms_1_media_stop", 66, "media_stop_text"},
    {"ms_1_pre_track", 67, "previous_track_text"},
    {"ms_1_next_track", 68, "next_track_text"},
    {"ms_1_volume_up", 69, "volume_up_text"},
    {"ms_1_volume_down", 70, "volume_down_text"},
    {"ms_1_mute", 71, "mute_text"},
    {"ms_1_browser_home", 80, "browser_home_text"},
    {"ms_1_browser_favorites", 81, "browser_favorites_text"},
    {"ms_1_browser_forward", 82, "browser_forward_text"},
    {"ms_1_browser_backward", 83, "browser_backward_text"},
    {"ms_1_browser_stop", 84, "browser_stop_text"},
    {"ms_1_browser_refresh", 85, "browser_refresh_text"},
    {"ms_1_browser_search", 86, "browser_search_text"},
    {"ms_1_email", 87, "email_text"},
    {"ms_1_calculator", 88, "calculator_text"},
    {"ms_1_my_computer", 89, "my_computer_text"},
}};

TEST(AssignMenuTableTest, EachItemChoosesItsKindAndNoOtherItemIsKnown) {
    std::set<std::pair<std::string, int>> written;
    // Checks both ways: each named row maps to its kind, and the menu's complete item list equals
    // exactly these pairs, so a new menu item needs a row here.
    for (const FunctionRow& row : kFunctionRows) {
        if (!row.item.empty()) {
            // Both sides are widened to int so that a mismatch prints the numbers rather than
            // uint8_t characters.
            EXPECT_EQ(int{KindOfMenuItem(row.item)}, int{row.kind}) << row.item;
            written.emplace(row.item, row.kind);
        }
    }
    std::set<std::pair<std::string, int>> known;
    for (const AssignMenuItem& item : AssignMenuItems()) {
        known.emplace(item.name, item.kind);
    }
    EXPECT_EQ(known, written);
}

class LabelLanguageTest : public ButtonAssignmentTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Writes the kind straight into entry 1 and redraws, bypassing the menu and the left-click
    // rule, so any byte value can be shown on key button 2.
    std::string LabelOfKind(std::uint8_t kind) {
        Button(1).assignment = kind;
        page_.RefreshPage();
        return Label(2);
    }
};

// Every kind with a label key shows that key's text of the language; every kind the table lacks
// shows nothing.
TEST_P(LabelLanguageTest, EachKindShowsTheTextOfItsLabelKey) {
    ASSERT_TRUE(toolkit_.LoadLanguage(GetParam()));
    const toolkit::ResourceManager& texts = toolkit_.GetResources();
    std::set<int> listed;
    for (const FunctionRow& row : kFunctionRows) {
        listed.insert(row.kind);
        if (row.labelKey.empty()) {
            continue;
        }
        // The language must give a real text for the key, neither empty nor the key itself, before
        // the label is compared with it.
        const std::string text = texts.Text(row.labelKey);
        EXPECT_FALSE(text.empty()) << row.labelKey;
        EXPECT_NE(text, row.labelKey);
        EXPECT_EQ(LabelOfKind(row.kind), text) << "kind " << int{row.kind};
    }
    // Sweeps all 256 byte values; kinds the table lacks, such as 15 or 18, must leave the label
    // empty, while listed kinds with composed labels (16 and 17) are skipped by both loops.
    for (int kind = 0; kind <= 255; ++kind) {
        if (!listed.contains(kind)) {
            EXPECT_EQ(LabelOfKind(static_cast<std::uint8_t>(kind)), "") << "kind " << kind;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LabelLanguageTest, ::testing::Values("lan/EN.xml", "lan/CN.xml"));

struct LeftClickCase {
    std::size_t button;
    std::uint8_t kind;
    int otherLeftClick;  // another button holding the left click, -1 none
    bool kept;
};

void PrintTo(const LeftClickCase& row, std::ostream* out) {
    *out << "button " << row.button << " kind " << int{row.kind} << " other " << row.otherLeftClick;
}

class LeftClickRuleTest : public ::testing::TestWithParam<LeftClickCase> {};

// KeepsALeftClick holds when the new kind is itself the left click or another of entries 0 to 15
// holds it. {0,0,15} is kept by entry 15, {0,0,16} is not because entry 16 is outside the range,
// and {15,2,15} is not because the only left click is the entry being replaced.
TEST_P(LeftClickRuleTest, LooksAtButtonsZeroToFifteen) {
    const LeftClickCase& row = GetParam();
    // A default ProfileRecord holds no left click anywhere, as the {0, 0, -1, false} case shows.
    ProfileRecord profile;
    if (row.otherLeftClick >= 0) {
        profile.buttons[static_cast<std::size_t>(row.otherLeftClick)].assignment = kKindLeftClick;
    }
    EXPECT_EQ(KeepsALeftClick(profile, row.button, row.kind), row.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftClickRuleTest,
                         ::testing::Values(LeftClickCase{0, 0, -1, false}, LeftClickCase{0, 1, -1, true},
                                           LeftClickCase{0, 0, 15, true}, LeftClickCase{0, 0, 16, false},
                                           LeftClickCase{15, 2, 15, false}, LeftClickCase{11, 1, -1, true}));

// Entry 0 holds the profile's only left click, so both disabling it and turning it into a key
// combination are refused with a message box, and the second refusal comes before the key
// combination dialog could open.
TEST_F(ButtonAssignmentTest, TheOnlyLeftClickStaysAndTheUserIsToldBeforeAnyDialog) {
    std::vector<std::string> shown;
    const auto answerWarning = [&](toolkit::WindowImplBase& box) {
        shown.push_back(user_.TextOf(box, "warning"));
        user_.Click(box, "btn_ok");
    };
    screen_.AnswerNextModal(answerWarning);
    Choose(1, "ms_1_button_off");
    screen_.AnswerNextModal(answerWarning);
    Choose(1, "ms_1_shortcut");
    EXPECT_EQ(screen_.ModalHistory(), (std::vector<std::string>{"MsgWnd", "MsgWnd"}));
    EXPECT_EQ(shown, std::vector<std::string>(2, "At least one button must keep the Left Click function."));
    EXPECT_EQ(Button(0).assignment, kKindLeftClick);
    EXPECT_EQ(ApplyRequests(), 0);

    // Once key button 2 holds a left click too, key button 1 may give its own up; each of the two
    // accepted choices asks for one apply.
    Choose(2, "ms_1_click");
    Choose(1, "ms_1_button_off");
    EXPECT_EQ(Button(0).assignment, kKindButtonOff);
    EXPECT_EQ(Button(1).assignment, kKindLeftClick);
    EXPECT_EQ(ApplyRequests(), 2);
}

TEST_F(ButtonAssignmentTest, AKeyCombinationIsTakenFromTheCheckBoxesAndTheKeyPressed) {
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        EXPECT_EQ(user_.TextOf(dialog, "edit_key"), "");
        // check_flag_1 and check_flag_3 give Ctrl and Alt, and the key A is stored as 4, so the
        // label reads "Ctrl+Alt+A".
        user_.Click(dialog, "check_flag_1");
        user_.Click(dialog, "check_flag_3");
        PressKeyIn(dialog, "edit_key", kScanCodeA);
        EXPECT_EQ(user_.TextOf(dialog, "edit_key"), "A");
        user_.Click(dialog, "btn_ok");
    });
    Choose(5, "ms_1_shortcut");
    EXPECT_EQ(screen_.ModalHistory(), std::vector<std::string>{"ShortcutWnd"});
    EXPECT_EQ(Button(4).assignment, kKindShortcut);
    EXPECT_EQ(Button(4).shortcutModifiers, kModifierCtrl | kModifierAlt);
    EXPECT_EQ(Button(4).shortcutKey, 4);
    EXPECT_EQ(Label(5), "Ctrl+Alt+A");
    EXPECT_EQ(ApplyRequests(), 1);

    // Opened again, it shows the combination; the hook library's key event replaces the key.
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        EXPECT_TRUE(dialog.FindControl<toolkit::CheckBox>("check_flag_1")->IsChecked());
        EXPECT_FALSE(dialog.FindControl<toolkit::CheckBox>("check_flag_2")->IsChecked());
        EXPECT_EQ(user_.TextOf(dialog, "edit_key"), "A");
        user_.Click(dialog, "edit_key");
        // Stands in for the hook library: its message carries the virtual key F5, which replaces
        // the key pressed earlier and is stored as 62.
        dialog.Handle()->PostMessage(macros::kHookEventMessage, kVirtualKeyF5, 0);
        loop_.RunPending();
        EXPECT_EQ(user_.TextOf(dialog, "edit_key"), "F5");
        user_.Click(dialog, "btn_ok");
    });
    Choose(5, "ms_1_shortcut");
    EXPECT_EQ(Button(4).shortcutKey, 62);
    EXPECT_EQ(Label(5), "Ctrl+Alt+F5");
}

// The Tab that moved the focus into the key field is not its key: its release is not taken.
TEST_F(ButtonAssignmentTest, TheKeyFieldTakesNoKeyPressedBeforeItHadTheFocus) {
    // The button already holds Ctrl-less key 4 (shown as "A"), so an unchanged field shows that
    // the Tab's release was ignored.
    Button(4).assignment = kKindShortcut;
    Button(4).shortcutKey = 4;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        // Tab goes down before the field has the focus and comes up after, as it would when Tab
        // moved the focus into the field.
        user_.PressKey(dialog, kScanCodeTab);
        user_.Click(dialog, "edit_key");
        user_.ReleaseKey(dialog, kScanCodeTab);
        loop_.RunPending();
        EXPECT_EQ(user_.TextOf(dialog, "edit_key"), "A");
        user_.Click(dialog, "btn_ok");
    });
    Choose(5, "ms_1_shortcut");
    EXPECT_EQ(Button(4).shortcutKey, 4);
}

// A button that is not a key combination keeps its modifier bits for the dialog but loses its
// key (and the reserved bytes after it), even when the dialog is cancelled.
TEST_F(ButtonAssignmentTest, AButtonBecomingAKeyCombinationStartsWithoutItsOldKey) {
    // Entry 4 still holds kind 7, so the dialog opens on a button that is not yet a key
    // combination.
    Button(4).shortcutModifiers = kModifierShift;
    Button(4).shortcutKey = 9;
    Button(4).reserved4 = {1, 2, 3};
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        // check_flag_2 stands for Shift: the kept modifier bit is shown checked, while the field
        // starts empty because the old key is gone.
        EXPECT_TRUE(dialog.FindControl<toolkit::CheckBox>("check_flag_2")->IsChecked());
        EXPECT_EQ(user_.TextOf(dialog, "edit_key"), "");
        user_.Click(dialog, "btn_cancel");
    });
    Choose(5, "ms_1_shortcut");
    EXPECT_EQ(Button(4).assignment, 7);
    EXPECT_EQ(Button(4).shortcutKey, 0);
    EXPECT_EQ(Button(4).reserved4, (std::array<std::uint8_t, 3>{}));
    EXPECT_EQ(Button(4).shortcutModifiers, kModifierShift);
    EXPECT_EQ(ApplyRequests(), 0);

    // Confirmed with nothing chosen: the kind stays and nothing is sent, but the bits are gone.
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        // Unchecks Shift, so OK is pressed with neither a modifier nor a key; the kind stays 7,
        // the modifiers are cleared and no apply is asked for.
        user_.Click(dialog, "check_flag_2");
        user_.Click(dialog, "btn_ok");
    });
    Choose(5, "ms_1_shortcut");
    EXPECT_EQ(Button(4).assignment, 7);
    EXPECT_EQ(Button(4).shortcutModifiers, 0);
    EXPECT_EQ(ApplyRequests(), 0);
    EXPECT_EQ(Label(5), "DPI Up");
}

TEST_F(ButtonAssignmentTest, TheMacroDialogStartsWithNoMacroTheFirstModeAndOneLoop) {
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        // The list holds the two stored macros, with none selected, because entry 5 does not hold
        // a macro yet.
        const auto& list = *dialog.FindControl<toolkit::List>("list_macro");
        ASSERT_EQ(list.RowCount(), 2);
        EXPECT_EQ(list.Row(0)->Text(), test::Isolated("Combo1"));
        EXPECT_EQ(list.SelectedIndex(), -1);
        EXPECT_TRUE(dialog.FindControl<toolkit::Option>("repeat_1")->IsSelected());
        EXPECT_EQ(user_.TextOf(dialog, "edit_loop_time"), "1");
        EXPECT_TRUE(user_.IsDisplayed(dialog, "hor_loop_time"));
        // The loop count row is shown only in the first repeat mode; choosing repeat_2 hides it
        // and going back shows it again.
        user_.Click(dialog, "repeat_2");
        EXPECT_FALSE(user_.IsDisplayed(dialog, "hor_loop_time"));
        user_.Click(dialog, "repeat_1");
        EXPECT_TRUE(user_.IsDisplayed(dialog, "hor_loop_time"));
        user_.Click(dialog, "btn_ok");
    });
    Choose(6, "ms_1_select_macro");
    EXPECT_EQ(screen_.ModalHistory(), std::vector<std::string>{"MS_1_SelectMacro"});
    // Entry 5 keeps its kind 8, the DPI Down function.
    EXPECT_EQ(Button(5).assignment, 8) << "OK without a macro writes nothing";
    EXPECT_EQ(ApplyRequests(), 0);
}

struct LoopCountCase {
    const char* typed;
    const char* shownWhileTyping;
    const char* shownAfterwards;
    std::int32_t stored;
};

void PrintTo(const LoopCountCase& row, std::ostream* out) { *out << '"' << row.typed << '"'; }

class LoopCountTest : public ButtonAssignmentTest, public ::testing::WithParamInterface<LoopCountCase> {};

// Row 1 (Burst2) is picked so that OK writes; the edit drops non-digits and keeps at most three
// digits while typing, and OK clamps to 1..255: "9999" shows "999" and stores 255, while "" and
// "0" store 1.
TEST_P(LoopCountTest, IsHeldWithinOneTo255) {
    const LoopCountCase& row = GetParam();
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        user_.PickRow(dialog, "list_macro", 1);
        user_.TypeText(dialog, "edit_loop_time", row.typed);
        EXPECT_EQ(user_.TextOf(dialog, "edit_loop_time"), row.shownWhileTyping);
        user_.Click(dialog, "btn_ok");
        EXPECT_EQ(user_.TextOf(dialog, "edit_loop_time"), row.shownAfterwards);
    });
    Choose(6, "ms_1_select_macro");
    EXPECT_EQ(Button(5).macroLoopCount, row.stored);
}

INSTANTIATE_TEST_SUITE_P(Typed, LoopCountTest,
                         ::testing::Values(LoopCountCase{"300", "300", "255", 255}, LoopCountCase{"0", "0", "1", 1},
                                           LoopCountCase{"", "", "1", 1}, LoopCountCase{"4x2", "42", "42", 42},
                                           LoopCountCase{"9999", "999", "255", 255}));

TEST_F(ButtonAssignmentTest, AChosenMacroIsCopiedIntoTheButtonWithItsPlayback) {
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        user_.PickRow(dialog, "list_macro", 0);
        user_.TypeText(dialog, "edit_loop_time", "3");
        // repeat_3 is stored as repeat mode 2; in that mode the loop count row is hidden, yet the
        // typed 3 is still stored.
        user_.Click(dialog, "repeat_3");
        user_.Click(dialog, "btn_ok");
    });
    Choose(6, "ms_1_select_macro");
    const MacroRecord& combo = page_.Macros().At(0);
    const ButtonSlot& slot = Button(5);
    EXPECT_EQ(slot.assignment, kKindMacro);
    EXPECT_EQ(slot.macroIndex, 0);
    EXPECT_EQ(slot.macroRepeatMode, 2);
    EXPECT_EQ(slot.macroLoopCount, 3);
    EXPECT_EQ(ToUtf8(ReadTextField(slot.macroName)), "Combo1");
    EXPECT_EQ(slot.macroEventCount, kMacroEventCapacity);
    // The button holds its own copy of all 46 events, compared byte for byte with the library's
    // record.
    EXPECT_EQ(std::memcmp(slot.macroEvents.data(), combo.events.data(), sizeof(MacroEvents)), 0);
    EXPECT_EQ(Label(6), "Macro: " + test::Isolated("Combo1"));
    EXPECT_EQ(ApplyRequests(), 1);

    // Opened again on the macro button, the dialog starts from what the button holds.
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        EXPECT_EQ(dialog.FindControl<toolkit::List>("list_macro")->SelectedIndex(), 0);
        EXPECT_TRUE(dialog.FindControl<toolkit::Option>("repeat_3")->IsSelected());
        EXPECT_FALSE(user_.IsDisplayed(dialog, "hor_loop_time"));
        user_.Click(dialog, "btn_cancel");
    });
    Choose(6, "ms_1_select_macro");
    EXPECT_EQ(ApplyRequests(), 1);
}

// The position a macro button remembers may be stale after macros were deleted: confirming it
// unchanged writes nothing.
TEST_F(ButtonAssignmentTest, APositionPastTheLibrarysEndWritesNothing) {
    // Index 7 lies past the end of the two-macro library, so the dialog has no row to select and
    // OK confirms nothing chosen.
    Button(5).assignment = kKindMacro;
    Button(5).macroIndex = 7;
    const ButtonSlot before = Button(5);
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) { user_.Click(dialog, "btn_ok"); });
    Choose(6, "ms_1_select_macro");
    // The whole slot, reserved bytes included, must be byte-identical to before.
    EXPECT_EQ(std::memcmp(&Button(5), &before, sizeof(ButtonSlot)), 0);
    EXPECT_EQ(ApplyRequests(), 0);
}

// The focus passing through the loop count's edit leaves the count the button holds, even one
// the edit would not take from the user.
TEST_F(ButtonAssignmentTest, ALoopCountTheUserDidNotChangeIsKept) {
    // A count of 0 could not be typed (OK would turn it into 1), yet the button already holds it.
    Button(5).assignment = kKindMacro;
    Button(5).macroIndex = 0;
    Button(5).macroRepeatMode = 0;
    Button(5).macroLoopCount = 0;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& dialog) {
        EXPECT_EQ(user_.TextOf(dialog, "edit_loop_time"), "0");
        user_.Click(dialog, "edit_loop_time");
        user_.Click(dialog, "btn_ok");
    });
    Choose(6, "ms_1_select_macro");
    EXPECT_EQ(Button(5).macroLoopCount, 0);
}

// When the editor closes, the buttons follow the library by name: an edited macro's events
// reach its button, a deleted macro's button gets its factory function back.
TEST_F(ButtonAssignmentTest, ButtonsFollowTheLibraryWhenTheMacroEditorCloses) {
    const auto pickMacro = [&](int row) {
        // Each call returns an answer that picks the given row; the row is captured by value
        // because the answer runs after the call returns.
        return [&, row](toolkit::WindowImplBase& dialog) {
            user_.PickRow(dialog, "list_macro", row);
            user_.Click(dialog, "btn_ok");
        };
    };
    // Entry 5 gets Combo1 and entry 6 gets Burst2, one apply each.
    screen_.AnswerNextModal(pickMacro(0));
    Choose(6, "ms_1_select_macro");
    screen_.AnswerNextModal(pickMacro(1));
    Choose(7, "ms_1_select_macro");
    ASSERT_EQ(ApplyRequests(), 2);

    screen_.AnswerNextModal([&](toolkit::WindowImplBase& editor) {
        user_.PickRow(editor, "ms_1_macro_list", 1);
        // Queued inside the editor's answer, before the delete click, so that it answers the
        // confirmation box the delete opens.
        screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) { user_.Click(box, "btn_ok"); });
        user_.Click(editor, "ms_1_macro_delete_btn");
        user_.PickRow(editor, "ms_1_macro_list", 0);
        // Clears Combo1's events; its button keeps the macro kind with no events once the editor
        // closes.
        user_.Click(editor, "ms_1_macro_clear_action_btn");
        user_.Click(editor, "btn_exit");
    });
    user_.Click(window_, "ms_1_btn_macro");
    EXPECT_EQ(screen_.ModalHistory().back(), "MsgWnd");
    EXPECT_EQ(Button(5).assignment, kKindMacro);
    EXPECT_EQ(Button(5).macroEventCount, 0);
    // Burst2 is deleted, so its button returns to its factory function, drops the macro position
    // and shows "Forward"; both changes are sent with a single third apply.
    EXPECT_EQ(Button(6).assignment, DefaultAssignment(6));
    EXPECT_EQ(Button(6).macroIndex, -1);
    EXPECT_EQ(Label(7), "Forward");
    EXPECT_EQ(ApplyRequests(), 3);
}

TEST_F(ButtonAssignmentTest, TheMenuOpensBesideItsButtonAndReplacesTheOpenOne) {
    user_.Click(window_, "ms_1_btn_key_5");
    EXPECT_EQ(page_.MenuButtonIndex(), 4U);
    const toolkit::MenuWindow* first = page_.AssignMenu();
    ASSERT_NE(first, nullptr);
    const toolkit::Rect windowRect = window_.WindowRect();
    const toolkit::Rect button = window_.FindControl("ms_1_btn_key_5")->GetRect();
    // The menu opens in screen coordinates at the button's top-right corner: window left plus
    // button right, window top plus button top.
    EXPECT_EQ(first->Position(), (toolkit::Point{windowRect.left + button.right, windowRect.top + button.top}));
    EXPECT_EQ(screen_.OpenMenu(), first);

    // A second key button's menu replaces the open one; the screen then reports the new menu as
    // its single open menu.
    user_.Click(window_, "ms_1_btn_key_6");
    EXPECT_EQ(page_.MenuButtonIndex(), 5U);
    ASSERT_NE(page_.AssignMenu(), nullptr);
    EXPECT_TRUE(page_.AssignMenu()->IsOpen());
    EXPECT_EQ(screen_.OpenMenu(), page_.AssignMenu());
}

// The item of the button's function is checked; a kind the menu does not offer checks none.
TEST_F(ButtonAssignmentTest, TheMenuMarksTheButtonsCurrentFunction) {
    const auto checkedItems = [&] {
        std::vector<std::string> checked;
        // A generic lambda cannot name itself, so it is handed itself as self to recurse into
        // submenus.
        const auto collect = [&](const auto& self, const std::vector<toolkit::MenuItem>& items) -> void {
            for (const toolkit::MenuItem& item : items) {
                if (item.checked.value_or(false)) {
                    checked.push_back(item.name);
                }
                self(self, item.children);
            }
        };
        collect(collect, page_.AssignMenu()->Items());
        return checked;
    };
    user_.Click(window_, "ms_1_btn_key_4");
    // Key button 4 edits entry 3, which holds the fire button function after load.
    EXPECT_EQ(checkedItems(), std::vector<std::string>{"ms_1_fire_button"});
    // Kind 39 has a label but no menu item, so key button 5's menu has nothing to check.
    Button(4).assignment = 39;
    user_.Click(window_, "ms_1_btn_key_5");
    EXPECT_EQ(checkedItems(), std::vector<std::string>{});
}

// Near the bottom of the screen the menu moves up to end 25 pixels below the button's top.
TEST_F(ButtonAssignmentTest, AMenuThatWouldLeaveTheScreenMovesUp) {
    const toolkit::Rect button = window_.FindControl("ms_1_btn_key_1")->GetRect();
    const int screenHeight = screen_.PrimaryScreen().Height();
    toolkit::Rect rect = window_.WindowRect();
    // Moves the window so the button's top lies 100 pixels above the screen's bottom: with a
    // screen height of 1080 and the button's top at 300, the offset is 680 and the top lands at
    // 980.
    rect = rect.Offset(0, screenHeight - 100 - (rect.top + button.top));
    window_.MoveWindow(rect);
    user_.Click(window_, "ms_1_btn_key_1");
    const toolkit::MenuWindow& menu = *page_.AssignMenu();
    const int buttonTop = rect.top + button.top;
    // The menu ends 25 pixels below the button's top; only its vertical position changes, so it
    // stays at the button's right edge.
    EXPECT_EQ(menu.GetRect().bottom, buttonTop + 25);
    EXPECT_EQ(menu.Position().x, rect.left + button.right);
}

}  // namespace
}  // namespace orvex::ui
