#include "ui/SettingsControls.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "device/model/DpiUnits.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"
#include "ui/DpiColorWnd.h"
#include "ui/PageControlNames.h"
#include "ui/WindowMessages.h"

namespace orvex::ui {
namespace {

// A section expander: the check box opens and closes its body. The sections at the bottom of
// the page scroll the settings into view when they open.
struct Section {
    std::string_view checkBox;
    const char* body;
    bool scrollsIntoView;
};

constexpr std::array<Section, 12> kSections{{
    {"ms_1_check_button", "ms_1_hor_button", false},
    {"ms_1_check_profile", "ms_1_ver_profile", false},
    {"ms_1_check_power", "ms_1_ver_power", false},
    {"ms_1_check_dpi", "ms_1_ver_dpi", false},
    {"ms_1_check_light", "ms_1_ver_light", false},
    {"ms_1_check_prate", "ms_1_ver_prate", false},
    {"ms_1_check_mouse_attribute", "ms_1_ver_mouse_attribute", false},
    {"ms_1_check_power_setting", "ms_1_ver_power_setting", true},
    {"ms_1_check_lift_of_distance", "ms_1_hor_lift_of_distance", true},
    {"ms_1_check_key_debounce", "ms_1_hor_key_debounce", true},
    {"ms_1_check_ripple_control", "ms_1_hor_ripple_control", true},
    {"ms_1_check_angle_snap", "ms_1_hor_angle_snap", true},
}};

// An option group stores the position of its selected option; every selection is applied at once.
struct OptionGroup {
    const NumberedControls* options;
    std::int32_t ProfileRecord::*field;
};

// In the order the groups are compared with the sender.
constexpr std::array<OptionGroup, 5> kOptionGroups{{
    {&kDpiStageOptions, &ProfileRecord::dpiStage},
    {&kPollingRateOptions, &ProfileRecord::pollingRate},
    {&kLiftOffOptions, &ProfileRecord::liftOffDistance},
    {&kRippleOptions, &ProfileRecord::rippleControl},
    {&kAngleSnapOptions, &ProfileRecord::angleSnap},
}};

// A slider stores its raw value; the label that shows it follows.
struct SliderField {
    std::string_view slider;
    std::int32_t ProfileRecord::*field;
    void (PageView::*showLabel)(std::int32_t) const;
};

constexpr std::array<SliderField, 5> kSliderFields{{
    {"ms_1_slider_sleep_timer", &ProfileRecord::sleepTimer, &PageView::ShowSleepTimerLabel},
    {"ms_1_slider_light_off", &ProfileRecord::lightOffTimer, &PageView::ShowLightOffLabel},
    {"ms_1_slider_key_debounce", &ProfileRecord::keyDebounce, &PageView::ShowKeyDebounceLabel},
    {"ms_1_slider_brightness", &ProfileRecord::brightness, &PageView::ShowBrightnessLabel},
    {"ms_1_slider_breathspeed", &ProfileRecord::breathSpeed, &PageView::ShowBreathSpeedLabel},
}};

// The colour picker opens this far left of its button's left edge, below the button.
constexpr int kColourPickerLeftOffset = 200;
// Created this large; the picker places and sizes itself.
constexpr toolkit::Rect kPickerCreationRect{0, 0, 800, 800};

std::uint32_t RecordColourOfArgb(toolkit::Argb argb) {
    return FromRgb({static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                    static_cast<std::uint8_t>(argb)});
}

// The colour a picker edits: a DPI stage's, or the lighting's when there is no stage.
template <class Profile>
auto& ColourField(Profile& profile, std::optional<std::size_t> dpiStage) {
    return dpiStage ? profile.dpiColor[*dpiStage] : profile.lightColor;
}

}  // namespace

SettingsControls::SettingsControls(toolkit::WindowImplBase& window, ProfileSession& session, PageView view,
                                   std::function<void()> refreshPage)
    : window_(window), session_(session), view_(view), refreshPage_(std::move(refreshPage)) {}

const ProfileRecord* SettingsControls::Current() const { return session_.Lock().Current(); }

void SettingsControls::RequestApply() const { window_.Handle()->PostMessage(kApplyRequestMessage); }

void SettingsControls::RequestDelayedApply(std::chrono::milliseconds delay) const {
    window_.KillTimer(kDelayedApplyTimer);
    window_.SetTimer(kDelayedApplyTimer, delay);
}

bool SettingsControls::OnClick(toolkit::Control& sender) {
    const std::string& name = sender.Name();
    if (name == "ms_1_apply_btn" || name == "ms_1_btn_apply_dpi") {
        RequestApply();
    } else if (name == "ms_1_btn_reset_dpi") {
        ResetDpiStages();
    } else if (name == "ms_1_btn_light_color") {
        PickColour(sender, std::nullopt);
    } else if (const auto stage = kDpiColourButtons.IndexOf(name)) {
        PickColour(sender, stage);
    } else {
        return false;
    }
    return true;
}

bool SettingsControls::OnSelectChanged(const toolkit::Control& sender) {
    for (const OptionGroup& group : kOptionGroups) {
        const std::optional<std::size_t> index = group.options->IndexOf(sender.Name());
        if (!index) {
            continue;
        }
        const auto position = static_cast<std::int32_t>(*index);
        if (!session_.EditCurrent([&](ProfileRecord& profile) { profile.*group.field = position; })) {
            return true;
        }
        if (group.field == &ProfileRecord::pollingRate) {
            view_.ShowPollingRateLabel(position);
        }
        RequestApply();
        return true;
    }
    return false;
}

bool SettingsControls::OnCheckClick(const toolkit::CheckBox& sender) {
    if (sender.Name() == "ms_1_check_movemode") {
        const std::int32_t moveMode = sender.IsChecked() ? 1 : 0;
        if (session_.EditCurrent([moveMode](ProfileRecord& profile) { profile.moveMode = moveMode; })) {
            RequestApply();
        }
        return true;
    }
    const auto section = std::find_if(kSections.begin(), kSections.end(),
                                      [&](const Section& candidate) { return candidate.checkBox == sender.Name(); });
    if (section == kSections.end()) {
        return false;
    }
    const bool open = sender.IsChecked();
    view_.SetVisible(section->body, open);
    if (open && section->scrollsIntoView) {
        window_.SetTimer(kSettingsScrollTimer, kSectionScrollDelay);
    }
    return true;
}

bool SettingsControls::OnValueChanged(const toolkit::Slider& sender) {
    const std::int32_t value = sender.Value();
    if (const auto stage = kDpiSliders.IndexOf(sender.Name())) {
        // A DPI stage reaches the mouse with the next apply the user asks for.
        if (session_.EditCurrent([&](ProfileRecord& profile) { profile.dpiValue[*stage] = value; })) {
            view_.ShowDpiLabel(*stage, value);
            view_.ShowDpiEdit(*stage, value);
        }
        return true;
    }
    const auto slider = std::find_if(kSliderFields.begin(), kSliderFields.end(),
                                     [&](const SliderField& candidate) { return candidate.slider == sender.Name(); });
    if (slider == kSliderFields.end()) {
        return false;
    }
    if (!session_.EditCurrent([&](ProfileRecord& profile) { profile.*slider->field = value; })) {
        return true;
    }
    (view_.*slider->showLabel)(value);
    RequestDelayedApply(kSliderApplyDelay);
    return true;
}

bool SettingsControls::OnItemSelect(const toolkit::Combo& sender, int index) {
    if (sender.Name() == "ms_1_combo_light") {
        if (!session_.EditCurrent([index](ProfileRecord& profile) { profile.lightMode = index; })) {
            return true;
        }
        view_.ShowLightingRows(index);
    } else if (sender.Name() == "ms_1_combo_light_ble") {
        if (!session_.EditCurrent([index](ProfileRecord& profile) { profile.lightModeBle = index; })) {
            return true;
        }
    } else {
        return false;
    }
    RequestDelayedApply(kLightingApplyDelay);
    return true;
}

// The typed resolution becomes the nearest stage value at or below it; the edit shows that
// value's resolution. The label keeps what it showed, and nothing is applied until asked. An
// edit the user did not change stores nothing: the "0" of a disabled stage stays 0.
bool SettingsControls::OnEditLeft(toolkit::Edit& sender) {
    const auto stage = kDpiEdits.IndexOf(sender.Name());
    if (!stage) {
        return false;
    }
    if (!sender.UserChangedText()) {
        return true;
    }
    const std::int32_t units = SliderUnitsFromTypedText(sender.Text());
    if (session_.EditCurrent([&](ProfileRecord& profile) { profile.dpiValue[*stage] = units; })) {
        view_.ShowDpiSlider(*stage, units);
        view_.ShowDpiEdit(*stage, units);
    }
    return true;
}

bool SettingsControls::OnTextChanged(toolkit::Edit& sender) {
    if (!kDpiEdits.IndexOf(sender.Name())) {
        return false;
    }
    KeepDigitsOnly(sender);
    return true;
}

void SettingsControls::ResetDpiStages() {
    if (session_.EditCurrent([](ProfileRecord& profile) { ApplyDpiDefaults(profile); })) {
        refreshPage_();
        RequestApply();
    }
}

// The picker runs modally: the loop goes on meanwhile, so the profile is read before and
// written after it, each time under the lock.
void SettingsControls::PickColour(toolkit::Control& button, std::optional<std::size_t> dpiStage) {
    const ProfileRecord* current = Current();
    if (current == nullptr) {
        return;
    }
    const toolkit::Rect windowRect = window_.WindowRect();
    const toolkit::Rect buttonRect = button.GetRect();
    CDpiColorWnd picker;
    picker.SetColor(ArgbOfRecordColour(ColourField(*current, dpiStage)));
    picker.SetPosition({windowRect.left + buttonRect.left - kColourPickerLeftOffset, windowRect.top + buttonRect.bottom});
    picker.Create(window_, kPickerCreationRect, toolkit::WindowStyle{.toolWindow = true});
    if (picker.ShowModal() != 1) {
        return;
    }
    const toolkit::Argb picked = picker.Color();
    if (session_.EditCurrent([&](ProfileRecord& profile) { ColourField(profile, dpiStage) = RecordColourOfArgb(picked); })) {
        button.SetBackgroundColor(picked);
        RequestApply();
    }
}

void KeepDigitsOnly(toolkit::Edit& edit) {
    std::string digits = edit.Text();
    std::erase_if(digits, [](char c) { return c < '0' || c > '9'; });
    if (digits.size() == edit.Text().size()) {
        return;
    }
    const auto end = static_cast<int>(digits.size());
    edit.SetText(std::move(digits));
    edit.SetSelection(end, end);
}

}  // namespace orvex::ui
