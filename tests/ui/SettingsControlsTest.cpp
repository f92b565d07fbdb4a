// The settings page as a user works it: every control writes the current profile, shows the
// change and asks for an apply at once or after a pause, on the manual loop's virtual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/model/ProfileRecord.h"
#include "storage/ProfileStore.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"
#include "ui/DpiColorWnd.h"
#include "ui/HostedPageTest.h"
#include "ui/MS_1_Page.h"
#include "ui/WindowMessages.h"

namespace orvex::ui {
namespace {

using namespace std::chrono_literals;

// Fixture for every test in this file. It loads the page's data from the fixture's data path and
// offers helpers that read the current profile, shown texts, the delayed-apply timer and the count
// of apply requests.
class SettingsControlsTest : public HostedPageTest {
protected:
    void SetUp() override {
        HostedPageTest::SetUp();
        page_.LoadPageData(data_.path());
        // Runs the work that loading posted, so each test starts with nothing left queued from
        // loading and counts only the requests its own actions cause.
        loop_.RunPending();
    }

    // Dereferences without a check, so the page must hold a current profile once its data is
    // loaded. The returned reference lets a test write fields in place, as the DPI reset and
    // colour picker tests do.
    [[nodiscard]] ProfileRecord& Current() { return *page_.CurrentProfile(); }
    [[nodiscard]] std::string Shown(std::string_view name) { return user_.TextOf(window_, name); }
    [[nodiscard]] bool Displayed(std::string_view name) { return user_.IsDisplayed(window_, name); }
    // Empty while no delayed-apply timer is set on the page's window, otherwise that timer's
    // interval. The tests compare it with 500ms for sliders and 200ms for lighting effects, and
    // use EXPECT_FALSE to require that none is set.
    [[nodiscard]] std::optional<std::chrono::nanoseconds> DelayedApply() const {
        return loop_.TimerInterval(*window_.Handle(), kDelayedApplyTimer);
    }
    // Runs what was posted and returns the apply requests counted so far.
    int ApplyRequests() {
        // Draining the queue first counts a request that the last action posted rather than sent,
        // so a comparison right after a click sees it.
        loop_.RunPending();
        return window_.applyRequests;
    }
    // Clicks only while the box is unchecked, since clicking a checked section box closes its
    // body. Calling this on a section that is already open leaves it as it is.
    void OpenSection(std::string_view checkBox) {
        if (!window_.FindControl<toolkit::CheckBox>(checkBox)->IsChecked()) {
            user_.Click(window_, checkBox);
        }
    }
};

// One row per option button. Clicking option, after opening section if one is given, must write
// stored into field of the current profile.
struct OptionCase {
    const char* section;  // null: the option's section is open from the start
    const char* option;
    // Member pointer read through Current().*field, so one test body checks a different profile
    // field for each row.
    std::int32_t ProfileRecord::*field;
    // The option's zero-based position in its group: ms_1_option_dpi_step_5 stores 4 and
    // ms_1_btn_prate_3 stores 2.
    std::int32_t stored;
};

// Gives gtest the option's name to print for each row in place of the struct's bytes.
void PrintTo(const OptionCase& row, std::ostream* out) { *out << row.option; }

class OptionGroupTest : public SettingsControlsTest, public ::testing::WithParamInterface<OptionCase> {};

// Options apply at once: exactly one request after the click, and no delayed-apply timer left set.
TEST_P(OptionGroupTest, StoresThePositionAndAppliesAtOnce) {
    const OptionCase& row = GetParam();
    if (row.section != nullptr) {
        OpenSection(row.section);
    }
    user_.Click(window_, row.option);
    EXPECT_EQ(Current().*row.field, row.stored);
    EXPECT_EQ(ApplyRequests(), 1);
    EXPECT_FALSE(DelayedApply());
}

// The two DPI step rows open no section because that body is open from the start. The
// polling-rate, ripple and angle-snap rows open theirs first.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionGroupTest,
    ::testing::Values(OptionCase{nullptr, "ms_1_option_dpi_step_5", &ProfileRecord::dpiStage, 4},
                      OptionCase{nullptr, "ms_1_option_dpi_step_1", &ProfileRecord::dpiStage, 0},
                      OptionCase{"ms_1_check_prate", "ms_1_btn_prate_3", &ProfileRecord::pollingRate, 2},
                      OptionCase{"ms_1_check_ripple_control", "ms_1_option_ripple_control_2", &ProfileRecord::rippleControl, 1},
                      OptionCase{"ms_1_check_angle_snap", "ms_1_option_angle_snap_2", &ProfileRecord::angleSnap, 1}));

// The label holds the resource key prate_3_text rather than a resolved string, and IsResourceText
// marks it as a key, so its shown text follows the chosen language.
TEST_F(SettingsControlsTest, ThePollingRateSetsItsLabel) {
    OpenSection("ms_1_check_prate");
    user_.Click(window_, "ms_1_btn_prate_3");
    const auto& label = *window_.FindControl("ms_1_label_prate");
    EXPECT_EQ(label.Text(), "prate_3_text");
    EXPECT_TRUE(label.IsResourceText());
}

// The lift-off section has no way to open it on this mouse; its options work all the same.
TEST_F(SettingsControlsTest, TheLiftOffDistanceIsStoredToo) {
    // Makes the body visible directly, because no shown check box opens it. The click then reaches
    // option 2, which is stored as position 1 and applied once.
    window_.FindControl("ms_1_hor_lift_of_distance")->SetVisible(true);
    user_.Click(window_, "ms_1_option_lift_of_distance_2");
    EXPECT_EQ(Current().liftOffDistance, 1);
    EXPECT_EQ(ApplyRequests(), 1);
}

// One row per slider. Dragging slider to value in the opened section stores the raw value in field
// and rewrites label to shown.
struct SliderCase {
    const char* section;
    const char* slider;
    int value;
    std::int32_t ProfileRecord::*field;
    const char* label;
    std::string shown;  // the label's text, with {1} and {2} for the texts of sleep_timer_1/2_text
};

void PrintTo(const SliderCase& row, std::ostream* out) { *out << row.slider; }

class SliderTest : public SettingsControlsTest, public ::testing::WithParamInterface<SliderCase> {};

// Sliders store the raw value unchanged, unlike the DPI sliders, whose labels scale it.
TEST_P(SliderTest, StoresTheRawValueRewritesTheLabelAndAppliesHalfASecondLater) {
    const SliderCase& row = GetParam();
    OpenSection(row.section);
    user_.DragSlider(window_, row.slider, row.value);
    EXPECT_EQ(Current().*row.field, row.value);
    const toolkit::ResourceManager& texts = toolkit_.GetResources();
    std::string expected = row.shown;
    // Each mark stands for a language text. The loop swaps the first place a mark appears for that
    // text, replacing 3 characters, the mark's length. Rows without marks, such as "12 ms", pass
    // through unchanged.
    for (const auto& [mark, key] : {std::pair{"{1}", "sleep_timer_1_text"}, std::pair{"{2}", "sleep_timer_2_text"},
                                    std::pair{"{3}", "sleep_timer_3_text"}}) {
        if (const auto at = expected.find(mark); at != std::string::npos) {
            expected.replace(at, 3, texts.Text(key));
        }
    }
    EXPECT_EQ(Shown(row.label), expected);
    // A slider does not apply at once: no request yet, and the delayed-apply timer is set to
    // 500ms.
    EXPECT_EQ(ApplyRequests(), 0);
    EXPECT_EQ(DelayedApply(), 500ms);
    // Advancing the virtual clock by the full interval fires the timer, which yields exactly one
    // request.
    loop_.AdvanceBy(500ms);
    EXPECT_EQ(ApplyRequests(), 1);
}

// The rows show how a raw value reaches its label. Sleep timer 7 shows 7. Light-off 3 shows 1.5,
// half a unit per step. Key debounce 6 shows 12 ms, 2 ms per step. Breath speed 3 shows 3.
INSTANTIATE_TEST_SUITE_P(
    Sliders, SliderTest,
    ::testing::Values(
        SliderCase{"ms_1_check_power_setting", "ms_1_slider_sleep_timer", 7, &ProfileRecord::sleepTimer,
                   "ms_1_label_sleep_timer", "{3}7 {2}"},
        SliderCase{"ms_1_check_power_setting", "ms_1_slider_light_off", 3, &ProfileRecord::lightOffTimer,
                   "ms_1_label_light_off", "{1}1.5 {2}"},
        SliderCase{"ms_1_check_key_debounce", "ms_1_slider_key_debounce", 6, &ProfileRecord::keyDebounce,
                   "ms_1_label_key_debounce", "12 ms"},
        SliderCase{"ms_1_check_light", "ms_1_slider_breathspeed", 3, &ProfileRecord::breathSpeed,
                   "ms_1_label_breathspeed", "3"}));

TEST_F(SettingsControlsTest, DraggingWithinTheDelayLeadsToOneApply) {
    OpenSection("ms_1_check_power_setting");
    // Each drag restarts the 500ms wait. Drags at 0, 200 and 400ms leave the last one only 200ms
    // old at 600ms, so nothing has been applied yet.
    for (const int value : {5, 6, 7}) {
        user_.DragSlider(window_, "ms_1_slider_sleep_timer", value);
        loop_.AdvanceBy(200ms);
    }
    EXPECT_EQ(ApplyRequests(), 0);
    // 300ms later the last drag is 500ms old and one request arrives. The further 2s adds none, so
    // three drags made within the delay give a single request.
    loop_.AdvanceBy(300ms);
    EXPECT_EQ(ApplyRequests(), 1);
    loop_.AdvanceBy(2s);
    EXPECT_EQ(ApplyRequests(), 1);
}

TEST_F(SettingsControlsTest, TheBrightnessSliderAppliesLater) {
    OpenSection("ms_1_check_light");
    // Effect 1 shows the brightness row, per the Effects rows below. The 1s advance lets the
    // effect's own 200ms apply fire, so that request is already counted in before and only the
    // slider's request is measured.
    user_.PickItem(window_, "ms_1_combo_light", 1);
    loop_.AdvanceBy(1s);
    const int before = ApplyRequests();
    user_.DragSlider(window_, "ms_1_slider_brightness", 9);
    EXPECT_EQ(Current().brightness, 9);
    EXPECT_EQ(Shown("ms_1_label_brightness"), "9");
    EXPECT_EQ(DelayedApply(), 500ms);
    loop_.AdvanceBy(500ms);
    EXPECT_EQ(ApplyRequests(), before + 1);
}

// One row per section. checkBox toggles body, and scrolls says whether opening it also sets the
// 10ms scroll timer that scrolls the page once.
struct SectionCase {
    const char* checkBox;
    const char* body;
    bool scrolls;
};

void PrintTo(const SectionCase& row, std::ostream* out) { *out << row.checkBox; }

class SectionTest : public SettingsControlsTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionTest, TheCheckBoxOpensAndClosesItsBody) {
    const SectionCase& row = GetParam();
    auto& check = *window_.FindControl<toolkit::CheckBox>(row.checkBox);
    // Two clicks per row: the first flips the box from whatever state the skin starts in and the
    // second flips it back, so both opening and closing are checked.
    for (int toggle = 0; toggle < 2; ++toggle) {
        const int scrollsBefore = window_.scrolls;
        user_.Click(window_, row.checkBox);
        const bool open = check.IsChecked();
        EXPECT_EQ(window_.FindControl(row.body)->IsVisible(), open);
        // Only opening a scrolling section schedules a scroll. Closing any section, or opening one
        // that does not scroll, leaves the timer unset and the scroll count unchanged.
        const bool scrollExpected = row.scrolls && open;
        EXPECT_EQ(loop_.TimerInterval(*window_.Handle(), kSettingsScrollTimer),
                  scrollExpected ? std::optional<std::chrono::nanoseconds>(10ms) : std::nullopt);
        // Always advances 10ms, so a scroll timer that was set has fired before the scroll count
        // is compared.
        loop_.AdvanceBy(10ms);
        EXPECT_EQ(window_.scrolls - scrollsBefore, scrollExpected ? 1 : 0);
    }
    // Opening and closing sections changes no setting, so no apply is requested.
    EXPECT_EQ(ApplyRequests(), 0);
}

// Only the power-setting, key-debounce, ripple-control and angle-snap rows expect a scroll when
// opened.
INSTANTIATE_TEST_SUITE_P(Sections, SectionTest,
                         ::testing::Values(SectionCase{"ms_1_check_button", "ms_1_hor_button", false},
                                           SectionCase{"ms_1_check_profile", "ms_1_ver_profile", false},
                                           SectionCase{"ms_1_check_power", "ms_1_ver_power", false},
                                           SectionCase{"ms_1_check_dpi", "ms_1_ver_dpi", false},
                                           SectionCase{"ms_1_check_light", "ms_1_ver_light", false},
                                           SectionCase{"ms_1_check_prate", "ms_1_ver_prate", false},
                                           SectionCase{"ms_1_check_mouse_attribute", "ms_1_ver_mouse_attribute", false},
                                           SectionCase{"ms_1_check_power_setting", "ms_1_ver_power_setting", true},
                                           SectionCase{"ms_1_check_key_debounce", "ms_1_hor_key_debounce", true},
                                           SectionCase{"ms_1_check_ripple_control", "ms_1_hor_ripple_control", true},
                                           SectionCase{"ms_1_check_angle_snap", "ms_1_hor_angle_snap", true}));

// The check box stores 1 when checked and 0 when cleared. Each click applies at once, so the count
// grows to 1 and then 2.
TEST_F(SettingsControlsTest, TheMovementModeCheckBoxStoresItsMarkAndApplies) {
    OpenSection("ms_1_check_mouse_attribute");
    user_.Click(window_, "ms_1_check_movemode");
    EXPECT_EQ(Current().moveMode, 1);
    EXPECT_EQ(ApplyRequests(), 1);
    user_.Click(window_, "ms_1_check_movemode");
    EXPECT_EQ(Current().moveMode, 0);
    EXPECT_EQ(ApplyRequests(), 2);
}

// Each button asks for one apply per click, and neither needs a section opened first.
TEST_F(SettingsControlsTest, BothApplyButtonsRequestAnApply) {
    user_.Click(window_, "ms_1_apply_btn");
    EXPECT_EQ(ApplyRequests(), 1);
    user_.Click(window_, "ms_1_btn_apply_dpi");
    EXPECT_EQ(ApplyRequests(), 2);
}

TEST_F(SettingsControlsTest, KeyButtonsWithoutAMenuDoNothing) {
    // Shows the third key group so that its buttons can count as displayed and be clicked.
    window_.FindControl("ms_1_ver_keys_3")->SetVisible(true);
    const ProfileRecord before = Current();
    // Buttons 13 to 18 are clicked only where displayed. The whole record is then compared byte
    // for byte with the copy taken before, and no modal window may have opened.
    for (int button = 13; button <= 18; ++button) {
        if (user_.IsDisplayed(window_, "ms_1_btn_key_" + std::to_string(button))) {
            user_.Click(window_, "ms_1_btn_key_" + std::to_string(button));
        }
    }
    EXPECT_EQ(ApplyRequests(), 0);
    EXPECT_EQ(std::memcmp(&before, &Current(), sizeof(ProfileRecord)), 0);
    EXPECT_TRUE(screen_.ModalHistory().empty());
}

TEST_F(SettingsControlsTest, ADpiSliderShowsItsValueAndWaitsForAnApply) {
    // Raw 201 on the third stage slider is stored at index 2 and shown as 10100 in both the label
    // and the edit.
    user_.DragSlider(window_, "ms_1_slider_dpi_3", 201);
    EXPECT_EQ(Current().dpiValue[2], 201);
    EXPECT_EQ(Shown("ms_1_label_dpi_3"), "10100");
    EXPECT_EQ(Shown("ms_1_edit_dpi_3"), "10100");
    // Unlike other sliders, a DPI slider sets no delayed apply, so even a full second later
    // nothing is requested.
    loop_.AdvanceBy(1s);
    EXPECT_EQ(ApplyRequests(), 0);
    EXPECT_FALSE(DelayedApply());
}

// typed is the edit's text, stored is the raw stage value it must become, and shown is the edit's
// text after the commit.
struct TypedDpiCase {
    const char* typed;
    std::int32_t stored;
    const char* shown;
};

void PrintTo(const TypedDpiCase& row, std::ostream* out) { *out << '"' << row.typed << '"'; }

class TypedDpiTest : public SettingsControlsTest, public ::testing::WithParamInterface<TypedDpiCase> {};

// Leaving the edit and pressing Enter take the typed value alike.
TEST_P(TypedDpiTest, RoundsDownToAStageValueAndRewritesOnlyTheEdit) {
    const TypedDpiCase& row = GetParam();
    // Runs each row twice, committing once by focus loss and once by Enter. The LeaveFocus at the
    // end of each pass means the next pass does not start with the edit focused.
    for (const bool pressReturn : {false, true}) {
        // The label is read before each pass so the test can show that committing typed text
        // rewrites only the edit and the slider, leaving the label's text as it was.
        const std::string labelBefore = Shown("ms_1_label_dpi_4");
        user_.TypeText(window_, "ms_1_edit_dpi_4", row.typed);
        if (pressReturn) {
            user_.PressReturn(window_, "ms_1_edit_dpi_4");
        } else {
            user_.LeaveFocus(window_);
        }
        EXPECT_EQ(Current().dpiValue[3], row.stored);
        // The slider takes the same raw stage value that the profile stores.
        EXPECT_EQ(window_.FindControl<toolkit::Slider>("ms_1_slider_dpi_4")->Value(), row.stored);
        EXPECT_EQ(Shown("ms_1_edit_dpi_4"), row.shown);
        EXPECT_EQ(Shown("ms_1_label_dpi_4"), labelBefore);
        user_.LeaveFocus(window_);
    }
    // Typed DPI, like a dragged DPI slider, neither requests an apply nor sets the delayed-apply
    // timer.
    EXPECT_EQ(ApplyRequests(), 0);
    EXPECT_FALSE(DelayedApply());
}

// The rows fit 50 per raw step up to raw 200 (10000) and 100 per step above it. 10050 rounds down
// to 200 and shows 10000, 10199 gives 201 and 10100, and 1234 gives 24 and 1200. Text above 12000
// clamps to raw 220, and text below 50 or empty gives raw 1 and 50.
INSTANTIATE_TEST_SUITE_P(Rounding, TypedDpiTest,
                         ::testing::Values(TypedDpiCase{"12345", 220, "12000"}, TypedDpiCase{"12000", 220, "12000"},
                                           TypedDpiCase{"10050", 200, "10000"}, TypedDpiCase{"10199", 201, "10100"},
                                           TypedDpiCase{"1234", 24, "1200"}, TypedDpiCase{"30", 1, "50"},
                                           TypedDpiCase{"", 1, "50"}, TypedDpiCase{"99999", 220, "12000"}));

TEST_F(SettingsControlsTest, ADpiEditKeepsOnlyDigitsWithTheCaretAtTheEnd) {
    auto& edit = *window_.FindControl<toolkit::Edit>("ms_1_edit_dpi_2");
    // The letter and the minus sign are dropped as they are typed, leaving "400" with the caret
    // after its third character.
    user_.TypeText(window_, "ms_1_edit_dpi_2", "4a0-0");
    EXPECT_EQ(edit.Text(), "400");
    EXPECT_EQ(edit.Selection(), (toolkit::TextSelection{3, 3}));
    user_.LeaveFocus(window_);
    // 400 at 50 per step is raw 8, stored for the second stage at index 1.
    EXPECT_EQ(Current().dpiValue[1], 8);
}

// The focus passing through the "0" of a disabled stage, by leaving it or by Enter, leaves the
// whole profile as it was.
TEST_F(SettingsControlsTest, AnEditTheUserDidNotChangeStoresNothing) {
    // The test only has meaning if stages 7 and 8 load as 0, so these ASSERTs stop it early when
    // the data differs.
    ASSERT_EQ(Current().dpiValue[6], 0);
    ASSERT_EQ(Current().dpiValue[7], 0);
    const ProfileRecord before = Current();

    // Focus passes through both zero edits and leaves the second by Enter. The third stage's edit
    // is then retyped with its own shown text, so every commit sees text the user did not change.
    user_.Click(window_, "ms_1_edit_dpi_7");
    user_.Click(window_, "ms_1_edit_dpi_8");
    user_.PressReturn(window_, "ms_1_edit_dpi_8");
    user_.TypeText(window_, "ms_1_edit_dpi_3", Shown("ms_1_edit_dpi_3"));
    user_.LeaveFocus(window_);

    // The whole record is compared, so no field, not only the DPI values, may change. The zero
    // edits still show "0", and nothing is applied.
    EXPECT_EQ(std::memcmp(&before, &Current(), sizeof(ProfileRecord)), 0);
    EXPECT_EQ(Shown("ms_1_edit_dpi_7"), "0");
    EXPECT_EQ(Shown("ms_1_edit_dpi_8"), "0");
    EXPECT_EQ(ApplyRequests(), 0);
}

// effect is the combo index. The flags say whether the brightness, breath-speed and colour rows
// are shown for it.
struct LightingCase {
    int effect;
    bool brightness;
    bool speed;
    bool colour;
};

void PrintTo(const LightingCase& row, std::ostream* out) { *out << "effect " << row.effect; }

class LightingRowsTest : public SettingsControlsTest, public ::testing::WithParamInterface<LightingCase> {};

TEST_P(LightingRowsTest, TheEffectShowsItsRowsAndAppliesAfterAPause) {
    const LightingCase& row = GetParam();
    OpenSection("ms_1_check_light");
    auto& combo = *window_.FindControl<toolkit::Combo>("ms_1_combo_light");
    // Indices past the combo's item count are skipped rather than failed, since the skin decides
    // how many effects it offers. Row 11 depends on this.
    if (row.effect >= combo.ItemCount()) {
        GTEST_SKIP() << "the skin offers " << combo.ItemCount() << " effects";
    }
    // When the wanted effect is already selected, another item is picked first, so the real pick
    // always moves the selection.
    if (combo.SelectedIndex() == row.effect) {
        user_.PickItem(window_, "ms_1_combo_light", row.effect == 0 ? 1 : 0);
    }
    user_.PickItem(window_, "ms_1_combo_light", row.effect);
    EXPECT_EQ(Current().lightMode, row.effect);
    EXPECT_EQ(window_.FindControl("ms_1_ver_brightness")->IsVisible(), row.brightness);
    EXPECT_EQ(window_.FindControl("ms_1_ver_breathspeed")->IsVisible(), row.speed);
    EXPECT_EQ(window_.FindControl("ms_1_hor_light_color")->IsVisible(), row.colour);
    // Effect changes wait 200ms, shorter than the sliders' 500ms. An extra pick made to move the
    // selection falls in the same wait, so only one request follows.
    EXPECT_EQ(DelayedApply(), 200ms);
    EXPECT_EQ(ApplyRequests(), 0);
    loop_.AdvanceBy(200ms);
    EXPECT_EQ(ApplyRequests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Effects, LightingRowsTest,
                         ::testing::Values(LightingCase{0, false, false, false}, LightingCase{1, true, false, true},
                                           LightingCase{2, false, true, true}, LightingCase{3, false, true, false},
                                           LightingCase{11, false, true, false}));

TEST_F(SettingsControlsTest, TheBluetoothEffectIsStoredAndLeavesTheRowsAlone) {
    OpenSection("ms_1_check_light");
    const bool speedShown = window_.FindControl("ms_1_ver_breathspeed")->IsVisible();
    auto& combo = *window_.FindControl<toolkit::Combo>("ms_1_combo_light_ble");
    // Picks 2 when the Bluetooth combo already shows 1, and 1 otherwise, so the pick always
    // changes the selection.
    const int effect = combo.SelectedIndex() == 1 ? 2 : 1;
    user_.PickItem(window_, "ms_1_combo_light_ble", effect);
    EXPECT_EQ(Current().lightModeBle, effect);
    // The Bluetooth effect stores lightModeBle and leaves the breath-speed row as it was. It still
    // sets the same 200ms delayed apply.
    EXPECT_EQ(window_.FindControl("ms_1_ver_breathspeed")->IsVisible(), speedShown);
    EXPECT_EQ(DelayedApply(), 200ms);
}

TEST_F(SettingsControlsTest, TheDpiResetRestoresTheFactoryStagesShowsThemAndApplies) {
    // Moves the profile away from its factory DPI state: a slider on stage 7, step option 6, and
    // three fields written straight into the record. This gives the reset something to undo in
    // each area it covers.
    user_.DragSlider(window_, "ms_1_slider_dpi_7", 100);
    user_.Click(window_, "ms_1_option_dpi_step_6");
    ProfileRecord& profile = Current();
    profile.dpiEnabled[6] = 1;
    profile.dpiValueSpare[6] = 100;
    profile.dpiColor[0] = 0x00123456;
    const int before = ApplyRequests();

    user_.Click(window_, "ms_1_btn_reset_dpi");

    // The copy is taken after the reset. Running ApplyDpiDefaults on it again and comparing whole
    // records shows the reset left exactly the state that function produces.
    ProfileRecord expected = profile;
    ApplyDpiDefaults(expected);
    EXPECT_EQ(std::memcmp(&expected, &profile, sizeof(ProfileRecord)), 0);
    // dpiStage is zero-based, so stage 1 means the second step option is the one selected.
    EXPECT_EQ(profile.dpiStage, 1);
    EXPECT_EQ(profile.dpiEnabled[6], 0);
    EXPECT_EQ(profile.dpiValueSpare[6], 0);
    EXPECT_TRUE(window_.FindControl<toolkit::Option>("ms_1_option_dpi_step_2")->IsSelected());
    // The views are rewritten as well as the record. Stages 7 and 8 show 0, stage 6 shows 12000,
    // and the first colour button shows opaque red.
    EXPECT_EQ(Shown("ms_1_label_dpi_7"), "0");
    EXPECT_EQ(Shown("ms_1_edit_dpi_8"), "0");
    EXPECT_EQ(Shown("ms_1_label_dpi_6"), "12000");
    EXPECT_EQ(window_.FindControl("ms_1_btn_dpi_color_1")->BackgroundColor(), 0xFFFF0000u);
    // The reset applies once, at once.
    EXPECT_EQ(ApplyRequests(), before + 1);
}

// The parameter is the button that opens the colour picker: a DPI stage colour button or the light
// colour button.
class ColourPickerTest : public SettingsControlsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ColourPickerTest, OpensBesideTheButtonAndStoresThePickOnlyOnOk) {
    const std::string button = GetParam();
    // The light colour button needs the light section open and effect 1, which shows the colour
    // row. The 1s advance lets that effect's apply fire before the count is taken.
    if (button == "ms_1_btn_light_color") {
        OpenSection("ms_1_check_light");
        user_.PickItem(window_, "ms_1_combo_light", 1);
        loop_.AdvanceBy(1s);
    }
    // Returns a reference to the field the chosen button edits, lightColor or the third stage's
    // dpiColor[2], so the test can both seed it and read it back.
    const auto stored = [&]() -> std::uint32_t& {
        return button == "ms_1_btn_light_color" ? Current().lightColor : Current().dpiColor[2];
    };
    // Seeding a known colour lets the picker's starting colour be checked: the same RGB with full
    // alpha, 0xFF102030.
    stored() = FromRgb({0x10, 0x20, 0x30});
    const int before = ApplyRequests();
    const toolkit::Rect buttonRect = window_.FindControl(button)->GetRect();
    const toolkit::Rect windowRect = window_.WindowRect();
    const toolkit::Control& shown = *window_.FindControl(button);
    const toolkit::Argb shownBefore = shown.BackgroundColor();

    // The lambda runs while the picker is modal. The picker must open 200 to the left of the
    // button's left edge and right under its bottom, with the button's rect offset by the window's
    // rect.
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& picker) {
        EXPECT_EQ(picker.GetWindowClassName(), "DpiColorWnd");
        EXPECT_EQ(picker.WindowRect().TopLeft(),
                  (toolkit::Point{windowRect.left + buttonRect.left - 200, windowRect.top + buttonRect.bottom}));
        EXPECT_EQ(static_cast<CDpiColorWnd&>(picker).Color(), 0xFF102030u);
        user_.Click(picker, "mouse_dpi_color_4");  // 0xFF007FFF
        // Cancelling after choosing a swatch leaves the field, the button's colour and the apply
        // count as they were.
        user_.Click(picker, "cancel_btn");
    });
    user_.Click(window_, button);
    EXPECT_EQ(stored(), FromRgb({0x10, 0x20, 0x30})) << "cancelled";
    EXPECT_EQ(shown.BackgroundColor(), shownBefore);
    EXPECT_EQ(ApplyRequests(), before);

    // The same swatch confirmed is stored as FromRgb of its RGB, shown opaque on the button, and
    // applied once.
    screen_.AnswerNextModal([&](toolkit::WindowImplBase& picker) {
        user_.Click(picker, "mouse_dpi_color_4");
        user_.Click(picker, "confirm_btn");
    });
    user_.Click(window_, button);
    EXPECT_EQ(stored(), FromRgb({0x00, 0x7F, 0xFF}));
    EXPECT_EQ(shown.BackgroundColor(), 0xFF007FFFu);
    EXPECT_EQ(ApplyRequests(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ColourPickerTest, ::testing::Values("ms_1_btn_dpi_color_3", "ms_1_btn_light_color"));

// Declared ahead so that the case's functions can take the fixture by reference.
class UnsentEditTest;

// An edit made while no mouse is connected (the page has no driver libraries): what the user
// does, and how the stored current profile shows it.
struct UnsentEditCase {
    const char* name;
    // edit performs the user's actions through the fixture. kept is true once the stored profile
    // shows the edit.
    std::function<void(UnsentEditTest& test)> edit;
    std::function<bool(const ProfileRecord& stored)> kept;
    bool sentToTheMouse;  // the edited field goes to the mouse, so the page says it waits
};

void PrintTo(const UnsentEditCase& row, std::ostream* out) { *out << row.name; }

class UnsentEditTest : public SettingsControlsTest, public ::testing::WithParamInterface<UnsentEditCase> {
public:
    using SettingsControlsTest::OpenSection;
    // These accessors are public because the case lambdas are not members and cannot reach the
    // protected fields.
    toolkit::headless::ScriptedUser& User() { return user_; }
    toolkit::headless::HeadlessFrontEnd& Screen() { return screen_; }
    PageWindow& Window() { return window_; }

protected:
    // The current profile as the store on disk holds it.
    [[nodiscard]] ProfileRecord Stored() const {
        // Reads the profiles back from the data path through a fresh store, so the test sees what
        // is on disk rather than the page's in-memory record.
        storage::ProfileList stored;
        storage::ProfileStore(data_.path()).LoadProfileStore(stored, u"Profile");
        // Dereferences the loaded list's current profile, so the store must hold one.
        return *stored.Current();
    }
};

// Every edit is kept in the store at once, whether or not a mouse takes it (none does here: the
// apply requests go nowhere), and the page says so while it waits for the mouse. A DPI slider
// moved without "Apply DPI" is such an edit too: it stays in the store and goes out with the
// next apply, the one a returning mouse gets included.
TEST_P(UnsentEditTest, IsKeptInTheStoreAtOnceAndShownAsWaitingForTheMouse) {
    const UnsentEditCase& row = GetParam();
    // Before the edit the label is hidden and the store lacks the value, so the checks after it
    // show that the edit caused both.
    ASSERT_FALSE(Displayed("ms_1_label_unsent"));
    ASSERT_FALSE(row.kept(Stored()));

    row.edit(*this);
    loop_.RunPending();
    EXPECT_EQ(Displayed("ms_1_label_unsent"), row.sentToTheMouse);
    // The label's wording is checked whether it is shown or not, so the row that keeps it hidden
    // still checks the text.
    EXPECT_EQ(Shown("ms_1_label_unsent"), "Changes not yet on the mouse");
    // The store is written by file work, so that work is run before the disk is read.
    RunFileWork();
    EXPECT_TRUE(row.kept(Stored()));
}

// The last argument names each instance after its row's name, which must therefore be a valid
// gtest name made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Edits, UnsentEditTest,
    ::testing::Values(
        UnsentEditCase{"DpiSliderWithoutApply",
                       [](UnsentEditTest& test) { test.User().DragSlider(test.Window(), "ms_1_slider_dpi_3", 201); },
                       [](const ProfileRecord& stored) { return stored.dpiValue[2] == 201; }, true},
        UnsentEditCase{"TypedDpi",
                       [](UnsentEditTest& test) {
                           test.User().TypeText(test.Window(), "ms_1_edit_dpi_4", "1234");
                           test.User().LeaveFocus(test.Window());
                       },
                       [](const ProfileRecord& stored) { return stored.dpiValue[3] == 24; }, true},
        UnsentEditCase{"StageColour",
                       [](UnsentEditTest& test) {
                           test.Screen().AnswerNextModal([&test](toolkit::WindowImplBase& picker) {
                               test.User().Click(picker, "mouse_dpi_color_4");  // 0xFF007FFF
                               test.User().Click(picker, "confirm_btn");
                           });
                           test.User().Click(test.Window(), "ms_1_btn_dpi_color_1");
                       },
                       [](const ProfileRecord& stored) { return stored.dpiColor[0] == FromRgb({0x00, 0x7F, 0xFF}); },
                       true},
        UnsentEditCase{"StageOption",
                       [](UnsentEditTest& test) { test.User().Click(test.Window(), "ms_1_option_dpi_step_5"); },
                       [](const ProfileRecord& stored) { return stored.dpiStage == 4; }, true},
        UnsentEditCase{"SleepSlider",
                       [](UnsentEditTest& test) {
                           test.OpenSection("ms_1_check_power_setting");
                           test.User().DragSlider(test.Window(), "ms_1_slider_sleep_timer", 7);
                       },
                       [](const ProfileRecord& stored) { return stored.sleepTimer == 7; }, true},
        UnsentEditCase{"MovementModeThatNoReportCarries",
                       [](UnsentEditTest& test) {
                           test.OpenSection("ms_1_check_mouse_attribute");
                           test.User().Click(test.Window(), "ms_1_check_movemode");
                       },
                       [](const ProfileRecord& stored) { return stored.moveMode == 1; }, false}),
    [](const ::testing::TestParamInfo<UnsentEditCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace orvex::ui
