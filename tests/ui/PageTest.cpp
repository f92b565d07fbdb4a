/*
 * Tests the MS_1 profile page hosted in a test window. Each case writes profiles or macros into a
 * temporary data folder through the storage classes, runs the page's start-up load, then checks
 * the profile list, the controls, the files on disk and any warning boxes. The fixture's screen
 * answers the next modal box with a callback that records its warning text and clicks OK.
 * loop_.RunPending and RunFileWork are run after the load so that queued warnings and saves happen
 * before the checks. Device timer ticks and the page's notification map are also driven directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "device/model/TextField.h"
#include "storage/MacroButtons.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "support/FileSizeLimit.h"
#include "support/Profiles.h"
#include "support/ShownNames.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"
#include "ui/HostedPageTest.h"
#include "ui/MS_1_Page.h"
#include "ui/WindowMessages.h"

namespace orvex::ui {
namespace {

class PageTest : public HostedPageTest {
protected:
    // Looks the list up by name on every call and dereferences the result unchecked, so the page
    // layout must contain this control.
    [[nodiscard]] toolkit::List& ProfileList() { return *window_.FindControl<toolkit::List>("ms_1_list_profile"); }

    // The names the rows show.
    [[nodiscard]] std::vector<std::string> RowTexts() {
        // Row texts pass through NameShownBy before they are compared with plain names, and they
        // keep the list's row order.
        std::vector<std::string> texts;
        for (int row = 0; row < ProfileList().RowCount(); ++row) {
            texts.push_back(test::NameShownBy(ProfileList().Row(row)->Text()));
        }
        return texts;
    }
};

TEST_F(PageTest, AFirstStartCreatesOneDefaultProfileAndListsIt) {
    // An empty data folder: the load has no store to read, so it makes one.
    page_.LoadPageData(data_.path());
    EXPECT_TRUE(std::filesystem::exists(data_ / "ms_1/pro.data"));
    ASSERT_EQ(page_.Profiles().Size(), 1U);
    EXPECT_EQ(RowTexts(), std::vector<std::string>{"Profile1"});
    EXPECT_EQ(ProfileList().SelectedIndex(), 0);
    EXPECT_EQ(page_.Macros().Size(), 0U);
    // The new profile was never sent, so the first apply must send it whole.
    EXPECT_TRUE(page_.FullApplyPending());
    EXPECT_EQ(page_.HookTable(), &hookTable_);
}

TEST_F(PageTest, LoadsTheStoresAndMakesTheSelectedProfileCurrentAndApplied) {
    {
        storage::ProfileList profiles;
        // Both profiles get the base name Game; the store numbers them, so the rows read Game1 and
        // Game2.
        CreateDefaultProfile(profiles, u"Game");
        ProfileRecord& second = CreateDefaultProfile(profiles, u"Game");
        second.dpiStage = 4;
        // The selection is saved with the store, so after the load the second row is selected and
        // is the current profile.
        profiles.Select(1);
        storage::ProfileStore store(data_.path());
        std::string error;
        ASSERT_TRUE(store.SaveProfileStore(profiles, error)) << error;
        storage::MacroLibrary macros;
        storage::MacroLibraryStore macroStore(data_.path());
        // CreateMacro reports failure only through error, so an empty error is the success check;
        // the macro named Combo is stored as Combo1.
        CreateMacro(macros, u"Combo", macroStore, error);
        ASSERT_TRUE(error.empty()) << error;
    }

    page_.LoadPageData(data_.path());

    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Game1", "Game2"}));
    EXPECT_EQ(ProfileList().SelectedIndex(), 1);
    ASSERT_NE(page_.CurrentProfile(), nullptr);
    EXPECT_EQ(page_.CurrentProfile(), &page_.Profiles().At(1));
    EXPECT_EQ(page_.CurrentProfile()->dpiStage, 4);
    // The applied copy matches the current profile byte for byte, so nothing counts as unsent
    // right after a load.
    const ProfileRecord applied = page_.AppliedProfile();
    EXPECT_EQ(std::memcmp(page_.CurrentProfile(), &applied, sizeof(ProfileRecord)), 0);
    ASSERT_EQ(page_.Macros().Size(), 1U);
    EXPECT_EQ(ToUtf8(ReadTextField(page_.Macros().At(0).name)), "Combo1");
}

// Stores one profile edited by edit, then runs the start-up load, which shows it.
template <class Edit>
void LoadEditedProfile(const std::filesystem::path& data, CMS_1_Page& page, Edit edit) {
    // The profile is saved and then loaded, so the page sees it only through the store.
    storage::ProfileList profiles;
    edit(CreateDefaultProfile(profiles, u"Game"));
    std::string error;
    // If the save fails, ASSERT_TRUE returns from this helper without loading, and the calling
    // test goes on to fail its own checks.
    ASSERT_TRUE(storage::ProfileStore(data).SaveProfileStore(profiles, error)) << error;
    page.LoadPageData(data);
}

TEST_F(PageTest, WhenADamagedStoreCannotBeCopiedAsideTheUserIsToldWhichFolderToCheck) {
    const std::filesystem::path file = data_ / "ms_1" / "pro.data";
    {
        storage::ProfileList profiles;
        CreateDefaultProfile(profiles, u"Game");
        storage::ProfileStore store(data_.path());
        std::string error;
        ASSERT_TRUE(store.SaveProfileStore(profiles, error)) << error;
    }
    // Growing the file by 10 bytes gives it a torn tail, so the load treats the store as damaged.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) + 10);  // a torn tail
    std::vector<std::string> shown;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        shown.push_back(box.FindControl("warning")->Text());
        user_.Click(box, "btn_ok");
    });
    {
        // The size limit applies only inside this block; with it, copying the damaged store aside
        // fails, and the warning changes to one about saving.
        const test::FileSizeLimit noRoomForTheCopy(1000);
        page_.LoadPageData(data_.path());
    }
    // The warning is queued during the load and shown only when the loop runs.
    loop_.RunPending();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_NE(shown[0].find("cannot be saved"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find((data_ / "ms_1").string()), std::string::npos) << shown[0];
    // Exactly one modal box opens, so a failed copy produces no second warning.
    EXPECT_EQ(screen_.ModalHistory(), std::vector<std::string>{"MsgWnd"});
}

// A stored profile that would leave the mouse without a left click, or send it values out of
// range, keeps its place mended, and the user is told, with where the damaged file is kept.
TEST_F(PageTest, ProfilesOfADamagedStoreAreMendedAndTheUserIsTold) {
    std::vector<std::string> shown;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        // Records the warning text through the user helper, then dismisses the box.
        shown.push_back(user_.TextOf(box, "warning"));
        user_.Click(box, "btn_ok");
    });
    LoadEditedProfile(data_.path(), page_, [](ProfileRecord& profile) {
        // With every button off, the mouse would have no left click, and 40 is outside the
        // polling-rate range.
        test::TurnEveryButtonOff(profile);
        profile.pollingRate = 40;
    });
    loop_.RunPending();

    const toolkit::ResourceManager& texts = toolkit_.GetResources();
    ASSERT_EQ(shown.size(), 1U);
    // The message joins two resource texts with a newline, then adds the path where the damaged
    // store was copied aside, ending in pro.data.bad.
    EXPECT_EQ(shown[0], texts.Text("profiles_mended_text") + "\n" + texts.Text("damaged_store_kept_text") + " " +
                            (data_ / "ms_1" / "pro.data.bad").string());
    const ProfileRecord& current = *page_.CurrentProfile();
    // Mending restores the left click only on the first button; the second stays off, and the
    // polling rate becomes 3.
    EXPECT_EQ(current.buttons[0].assignment, kKindLeftClick);
    EXPECT_EQ(current.buttons[1].assignment, kKindButtonOff);
    EXPECT_EQ(current.pollingRate, 3);
    EXPECT_EQ(user_.TextOf(window_, "ms_1_btn_key_1"), texts.Text("left_click_text"));
    EXPECT_TRUE(page_.FullApplyPending()) << "the mended profile goes whole with the first apply";
}

// Stores one macro named Combo, as a library intact or with a torn tail, and a profile that
// plays it on button 3 and plays Gone, which the library lacks, on buttons 4 and 6; then runs
// the start-up load. The user's answers to warnings go to shown.
void LoadProfilePlayingAMissingMacro(const std::filesystem::path& data, CMS_1_Page& page, bool tornLibrary) {
    // Both macros are created in memory so the profile can point at both, but only the first is
    // saved, which leaves the library without Gone.
    storage::MacroLibrary macros;
    storage::AppendNewMacro(macros, u"Combo");
    storage::AppendNewMacro(macros, u"Gone");
    storage::MacroLibrary stored;
    stored.Append(std::make_unique<MacroRecord>(macros.At(0)));
    std::string error;
    ASSERT_TRUE(storage::MacroLibraryStore(data).SaveMacroLibrary(stored, error)) << error;
    if (tornLibrary) {
        const std::filesystem::path file = data / "ms_1" / "macro.data";
        // The same 10-byte torn tail as the profile store, so the library loads as damaged.
        std::filesystem::resize_file(file, std::filesystem::file_size(file) + 10);
    }
    LoadEditedProfile(data, page, [&macros](ProfileRecord& profile) {
        // Button 3 plays Combo, which the library has; buttons 4 and 6 (indices 3 and 5) play
        // Gone, which it lacks.
        storage::AssignMacro(profile.buttons[2], macros, 0, {0, 1});
        storage::AssignMacro(profile.buttons[3], macros, 1, {0, 1});
        storage::AssignMacro(profile.buttons[5], macros, 1, {0, 1});
    });
}

// A run killed after it saved a changed library but before it saved the profiles that follow it
// leaves buttons playing macros the library lacks: the start resets them, keeps that in the
// store and tells the user how many; the mouse, which still plays them, is sent the reset.
TEST_F(PageTest, MacroButtonsPlayingMacrosTheLibraryLacksAreResetAndTheUserIsTold) {
    std::vector<std::string> shown;
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& box) {
        shown.push_back(user_.TextOf(box, "warning"));
        user_.Click(box, "btn_ok");
    });
    LoadProfilePlayingAMissingMacro(data_.path(), page_, false);
    // Lets the start-up save of the reset profiles finish before the store is read back.
    RunFileWork();

    const toolkit::ResourceManager& texts = toolkit_.GetResources();
    // The count is 2 because buttons 4 and 6 were reset, while button 3 keeps its macro.
    EXPECT_EQ(shown, std::vector<std::string>{texts.Text("macro_buttons_reset_text") + " 2"});
    storage::ProfileList stored;
    storage::ProfileStore(data_.path()).LoadProfileStore(stored, u"Profile");
    // The reset must hold both in the page's current profile and in the store as read back from
    // disk.
    for (const ProfileRecord* profile : {page_.CurrentProfile(), &stored.At(0)}) {
        EXPECT_EQ(profile->buttons[2].assignment, kKindMacro);
        EXPECT_EQ(profile->buttons[3].assignment, DefaultAssignment(3));
        EXPECT_EQ(profile->buttons[5].assignment, DefaultAssignment(5));
    }
    // Button 4's label shows the default function it was reset to.
    EXPECT_EQ(user_.TextOf(window_, "ms_1_btn_key_4"), texts.Text("fire_button_text"));
    // The applied copy still plays the macro on button 4, so the reset counts as a difference and
    // goes to the mouse with the next apply.
    EXPECT_EQ(page_.AppliedProfile().buttons[3].assignment, kKindMacro) << "the mouse still plays it";
}

// A torn library may have lost the macros the buttons play, whose only copies are then theirs.
TEST_F(PageTest, ButtonsPlayingMacrosADamagedLibraryLacksAreKept) {
    // With a damaged library, missing macros are not treated as deleted, so no reset happens and
    // both buttons keep playing them.
    LoadProfilePlayingAMissingMacro(data_.path(), page_, true);
    RunFileWork();
    EXPECT_EQ(page_.CurrentProfile()->buttons[3].assignment, kKindMacro);
    EXPECT_EQ(page_.CurrentProfile()->buttons[5].assignment, kKindMacro);
}

TEST_F(PageTest, TheStartUpLoadShowsTheCurrentProfile) {
    {
        storage::MacroLibrary macros;
        storage::MacroLibraryStore store(data_.path());
        std::string error;
        // The created name Combo_1 is the one button 4 names below, so the label can show the
        // macro.
        CreateMacro(macros, u"Combo_", store, error);  // "Combo_1", played by button 4
        ASSERT_TRUE(error.empty()) << error;
    }
    LoadEditedProfile(data_.path(), page_, [](ProfileRecord& profile) {
        profile.dpiValue[0] = 201;
        profile.dpiColor[0] = 0x00FF8040;  // R 0x40, G 0x80, B 0xFF
        profile.dpiStage = 2;
        profile.pollingRate = 1;
        profile.angleSnap = 1;
        profile.lightOffTimer = 3;
        profile.keyDebounce = 4;
        profile.lightMode = 2;
        profile.breathSpeed = 5;
        profile.moveMode = 1;
        ButtonSlot& shortcut = profile.buttons[2];
        shortcut.assignment = kKindShortcut;
        shortcut.shortcutModifiers = kModifierCtrl | kModifierAlt;
        shortcut.shortcutKey = 4;
        ButtonSlot& macro = profile.buttons[3];
        macro.assignment = kKindMacro;
        WriteTextField(macro.macroName, u"Combo_1");
        // Assignment 19 has no label, so button 5 is expected to show empty text.
        profile.buttons[4].assignment = 19;  // a function the menu does not offer and has no label for
    });
    const toolkit::ResourceManager& texts = toolkit_.GetResources();
    const auto shown = [&](const char* name) { return texts.TextOf(*window_.FindControl<toolkit::Control>(name)); };
    const auto visible = [&](const char* name) { return window_.FindControl<toolkit::Control>(name)->IsVisible(); };

    // Stored DPI 201 appears as 10100 in both the label and the edit box, while the slider holds
    // the raw 201.
    EXPECT_EQ(shown("ms_1_label_dpi_1"), "10100");
    EXPECT_EQ(shown("ms_1_edit_dpi_1"), "10100");
    EXPECT_EQ(window_.FindControl<toolkit::Slider>("ms_1_slider_dpi_1")->Value(), 201);
    // The control reads the colour as opaque ARGB: alpha 0xFF, then R 0x40, G 0x80, B 0xFF.
    EXPECT_EQ(window_.FindControl<toolkit::Control>("ms_1_btn_dpi_color_1")->BackgroundColor(), 0xFF4080FFu);
    // The fields count from zero and the control names from one: dpiStage 2 selects step_3, and
    // pollingRate 1 selects prate_2.
    EXPECT_TRUE(window_.FindControl<toolkit::Option>("ms_1_option_dpi_step_3")->IsSelected());
    EXPECT_TRUE(window_.FindControl<toolkit::Option>("ms_1_btn_prate_2")->IsSelected());
    EXPECT_EQ(shown("ms_1_label_prate"), texts.Text("prate_2_text"));
    EXPECT_TRUE(window_.FindControl<toolkit::Option>("ms_1_option_angle_snap_2")->IsSelected());
    // lightOffTimer 3 shows as 1.5, and keyDebounce 4 shows as 8 ms.
    EXPECT_EQ(shown("ms_1_label_light_off"), texts.Text("sleep_timer_1_text") + "1.5 " + texts.Text("sleep_timer_2_text"));
    EXPECT_EQ(shown("ms_1_label_key_debounce"), "8 ms");
    EXPECT_EQ(shown("ms_1_label_breathspeed"), "5");
    EXPECT_TRUE(window_.FindControl<toolkit::CheckBox>("ms_1_check_movemode")->IsChecked());
    // Light mode 2 hides the brightness row and shows the breath-speed and light-colour rows.
    EXPECT_FALSE(visible("ms_1_ver_brightness"));
    EXPECT_TRUE(visible("ms_1_ver_breathspeed"));
    EXPECT_TRUE(visible("ms_1_hor_light_color"));
    EXPECT_EQ(shown("ms_1_btn_key_1"), texts.Text("left_click_text"));
    EXPECT_EQ(shown("ms_1_btn_key_3"),
              texts.Text("keyboard_ctrl_text") + "+" + texts.Text("keyboard_alt_text") + "+A");
    EXPECT_EQ(shown("ms_1_btn_key_4"), texts.Text("assign_macro_text") + test::Isolated("Combo_1"));
    EXPECT_EQ(shown("ms_1_btn_key_5"), "");
}

// The stores mend and the imports refuse values out of range, but the page does not count on
// it: a profile holding any 32-bit value in any field shows what an apply would set, and every
// computation stays defined (the sanitizer build aborts on an overflow).
TEST_F(PageTest, ValuesOutOfEveryRangeShowWithoutOverflow) {
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
    // An unedited profile is loaded first, and its fields are then overwritten in place, so
    // neither the store's mending nor import checks can touch the values.
    LoadEditedProfile(data_.path(), page_, [](ProfileRecord&) {});
    {
        ProfileRecord& profile = *page_.CurrentProfile();
        profile.dpiValue = {kLowest, -1, 0, 200, 221, 340, 341, kHighest};
        profile.dpiStage = kHighest;
        profile.pollingRate = kLowest;
        profile.liftOffDistance = kHighest;
        profile.rippleControl = kLowest;
        profile.angleSnap = -1;
        profile.lightMode = kLowest;
        profile.lightModeBle = kHighest;
        profile.brightness = kHighest;
        profile.breathSpeed = kLowest;
        profile.sleepTimer = kLowest;
        profile.lightOffTimer = kHighest;
        profile.keyDebounce = kHighest;
        profile.lightColor = 0xFFFFFFFF;
        profile.buttons[0].assignment = 0xFF;
    }
    // The page is redrawn from the altered record without going through a load.
    page_.RefreshPage();
    const auto shown = [&](const std::string& name) { return user_.TextOf(window_, name); };
    // Stages below the range show 0 and stages above it show 24000, while 200, 221 and 340 show
    // 10000, 12100 and 24000.
    const std::vector<std::string> dpi{"0", "0", "0", "10000", "12100", "24000", "24000", "24000"};
    for (std::size_t stage = 0; stage < dpi.size(); ++stage) {
        EXPECT_EQ(shown("ms_1_label_dpi_" + std::to_string(stage + 1)), dpi[stage]) << stage;
    }
    // The low byte of INT32_MAX is 0xFF, which is 255 steps and shows as 510 ms, twice the step
    // count as with 4 giving 8 ms.
    EXPECT_EQ(shown("ms_1_label_key_debounce"), "510 ms") << "the low byte the mouse is sent";
    // With dpiStage at INT32_MAX, the first two stage options must not both be selected.
    EXPECT_FALSE(window_.FindControl<toolkit::Option>("ms_1_option_dpi_step_1")->IsSelected() &&
                 window_.FindControl<toolkit::Option>("ms_1_option_dpi_step_2")->IsSelected());

    // Editing and applying such a record stays defined as well.
    user_.TypeText(window_, "ms_1_edit_dpi_8", "99999999999");
    user_.LeaveFocus(window_);
    // The overlong number typed into stage 8 is stored as 220 when focus leaves the edit box.
    EXPECT_EQ(page_.CurrentProfile()->dpiValue[7], 220);
    user_.Click(window_, "ms_1_apply_btn");
    // No result is checked here: the apply only has to run without overflow.
    loop_.RunPending();
}

// The mark beside the store follows what the mouse lacks with every save.
TEST_F(PageTest, TheMarkBesideTheStoreFollowsWhatTheMouseLacks) {
    const std::filesystem::path mark = data_ / "ms_1" / "unsent";
    page_.LoadPageData(data_.path());
    // Lets the start's work run before any edit, so the stage-3 value is the one the mouse already
    // holds.
    loop_.RunPending();
    const std::int32_t stored = page_.CurrentProfile()->dpiValue[2];

    // Moving stage 3 away from the stored value leaves an unsent edit, and the save after it
    // writes the mark.
    user_.DragSlider(window_, "ms_1_slider_dpi_3", 201);
    RunFileWork();
    EXPECT_TRUE(std::filesystem::exists(mark));
    // Moving the slider back to the value the mouse holds leaves no difference, so the next save
    // removes the mark and hides the label.
    user_.DragSlider(window_, "ms_1_slider_dpi_3", stored);
    RunFileWork();
    EXPECT_FALSE(std::filesystem::exists(mark)) << "the mouse holds the profile again";
    EXPECT_FALSE(user_.IsDisplayed(window_, "ms_1_label_unsent"));
}

// A start that finds the mark says at once that edits wait for the mouse; the start's full apply
// takes them (no mouse is there to take them here).
TEST_F(PageTest, EditsAnEarlierRunCouldNotSendAreShownAsWaitingAtStart) {
    {
        storage::ProfileList profiles;
        CreateDefaultProfile(profiles, u"Game");
        storage::ProfileStore store(data_.path());
        std::string error;
        ASSERT_TRUE(store.SaveProfileStore(profiles, error)) << error;
        // Writes the mark as if an earlier run had stopped with edits the mouse never received.
        ASSERT_TRUE(store.MarkUnsent(true, error)) << error;
    }
    page_.LoadPageData(data_.path());
    loop_.RunPending();
    EXPECT_TRUE(user_.IsDisplayed(window_, "ms_1_label_unsent"));
    // The label appears at start, and a full apply stays pending to send those edits.
    EXPECT_TRUE(page_.FullApplyPending());
}

TEST_F(PageTest, TheChargingDisplaySweepsThePowerBarAndStartsAgain) {
    auto& power = *window_.FindControl<toolkit::ProgressBar>("ms_1_progress_power");
    std::vector<int> values;
    // Each tick advances the bar, and the value is read after the tick, so the first reading is 0.
    for (int tick = 0; tick < 53; ++tick) {
        page_.OnDeviceTimer(kChargeAnimationTimer);
        values.push_back(power.Value());
    }
    EXPECT_EQ(values[0], 0);
    // The bar rises by 2 per tick, reaching 100 at tick 50, then wraps to 0 at tick 51, a cycle of
    // 51 ticks.
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[50], 100);
    EXPECT_EQ(values[51], 0);
    EXPECT_EQ(values[52], 2);
}

// Builds a notification with only its type set, which is all the dispatch checks below depend on.
toolkit::Notification OfType(std::string_view type) {
    toolkit::Notification notification;
    notification.type = type;
    return notification;
}

TEST(PageMessageMapTest, HandlesEveryPageNotificationAndNothingElse) {
    // A freshly constructed page with nothing loaded is enough to test dispatch.
    CMS_1_Page page;
    const auto& map = CMS_1_Page::MessageMap();
    for (const std::string_view type : {toolkit::notify::kClick, toolkit::notify::kSelectChanged,
                                        toolkit::notify::kItemSelect, toolkit::notify::kCheckClick,
                                        toolkit::notify::kKillFocus, toolkit::notify::kReturn, toolkit::notify::kTimer,
                                        toolkit::notify::kValueChanged, toolkit::notify::kMouseEnter,
                                        toolkit::notify::kMouseLeave, toolkit::notify::kTextChanged}) {
        // Each of these eleven types must find a handler in the map.
        EXPECT_TRUE(map.Dispatch(page, OfType(type))) << type;
    }
    // Dispatch returns false for types that have no entry, such as set-focus and colour-changed.
    EXPECT_FALSE(map.Dispatch(page, OfType(toolkit::notify::kSetFocus)));
    EXPECT_FALSE(map.Dispatch(page, OfType(toolkit::notify::kColorChanged)));
}

}  // namespace
}  // namespace orvex::ui
