/*
 * Writes a ProfileRecord and the connection state into the named controls of a settings window.
 * ShowProfile fans out to the DPI stages, the lighting, the general settings and the key-button
 * labels. Every write goes through a small helper that looks the control up by name and does
 * nothing when the skin lacks it. Text is sent either as plain text or as a language key: the
 * helper calls SetResourceText before SetText to pick which. The class holds only references to
 * the window and the keyboard layout, so both must outlive it.
 */
#include "ui/PageView.h"

#include <array>
#include <cstdio>
#include <string>

#include "device/model/ButtonFunctions.h"
#include "device/model/StoredValues.h"
#include "device/model/TextField.h"
#include "macros/KeyTranslation.h"
#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/DisplayName.h"
#include "ui/PageControlNames.h"

namespace orvex::ui {
namespace {

// The resolution a stage value stands for, as its label and edit show it.
std::string DpiText(std::int32_t sliderUnits) { return std::to_string(StageDpi(sliderUnits)); }

// Language keys for the polling-rate label, indexed by the 0-based polling rate;
// ShowPollingRateLabel checks the index against this array's size before using it.
constexpr std::array<const char*, 4> kPollingRateKeys{"prate_1_text", "prate_2_text", "prate_3_text", "prate_4_text"};

}  // namespace

// Splits the record colour with ToRgb and repacks it with 0xFF in the top byte as an opaque alpha,
// then red, green and blue. For example, red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
std::uint32_t ArgbOfRecordColour(std::uint32_t recordColour) {
    const Rgb rgb = ToRgb(recordColour);
    return 0xFF000000u | (static_cast<std::uint32_t>(rgb.red) << 16) | (static_cast<std::uint32_t>(rgb.green) << 8) |
           rgb.blue;
}

PageView::PageView(toolkit::WindowImplBase& window, const platform::KeyboardLayout& keyboardLayout)
    : window_(window), keyboardLayout_(keyboardLayout) {}

void PageView::ShowProfile(const ProfileRecord& profile) const {
    ShowDpiStages(profile);
    ShowLighting(profile);
    ShowGeneralSettings(profile);
    // Each of the kMouseButtonCount labels is resolved on its own; a missing label control skips
    // only that entry.
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        ShowButtonLabel(profile, entry);
    }
}

void PageView::ShowDpiStages(const ProfileRecord& profile) const {
    ShowDpiStage(profile.dpiStage);
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        // The slider takes the raw stage units, while the label and the edit show StageDpi of
        // those units through DpiText, so all three come from the same dpiValue entry.
        ShowDpiSlider(stage, profile.dpiValue[stage]);
        ShowDpiLabel(stage, profile.dpiValue[stage]);
        ShowDpiEdit(stage, profile.dpiValue[stage]);
        ShowColourButton(kDpiColourButtons.Name(stage), profile.dpiColor[stage]);
    }
}

void PageView::ShowLighting(const ProfileRecord& profile) const {
    ShowLightMode(profile.lightMode);
    // The Bluetooth effect has its own combo; only lightMode decides which lighting rows show,
    // through ShowLightMode.
    if (auto* effects = window_.FindControl<toolkit::Combo>("ms_1_combo_light_ble")) {
        effects->SelectItem(profile.lightModeBle);
    }
    SetSlider("ms_1_slider_brightness", profile.brightness);
    ShowBrightnessLabel(profile.brightness);
    SetSlider("ms_1_slider_breathspeed", profile.breathSpeed);
    ShowBreathSpeedLabel(profile.breathSpeed);
    ShowColourButton("ms_1_btn_light_color", profile.lightColor);
}

void PageView::ShowDpiSlider(std::size_t stage, std::int32_t sliderUnits) const {
    SetSlider(kDpiSliders.Name(stage), sliderUnits);
}

void PageView::ShowDpiLabel(std::size_t stage, std::int32_t sliderUnits) const {
    SetPlainText(kDpiLabels.Name(stage), DpiText(sliderUnits));
}

void PageView::ShowDpiEdit(std::size_t stage, std::int32_t sliderUnits) const {
    SetPlainText(kDpiEdits.Name(stage), DpiText(sliderUnits));
}

void PageView::ShowColourButton(std::string_view name, std::uint32_t recordColour) const {
    if (auto* button = window_.FindControl<toolkit::Control>(name)) {
        button->SetBackgroundColor(ArgbOfRecordColour(recordColour));
    }
}

void PageView::ShowGeneralSettings(const ProfileRecord& profile) const {
    ShowPollingRate(profile.pollingRate);
    if (auto* moveMode = window_.FindControl<toolkit::CheckBox>("ms_1_check_movemode")) {
        // Any nonzero moveMode counts as checked.
        moveMode->SetChecked(profile.moveMode != 0);
    }
    // Each option group is selected by a 0-based index; an out-of-range value leaves the group as
    // it was, because SelectOption ignores it.
    SelectOption(kLiftOffOptions, profile.liftOffDistance);
    SelectOption(kRippleOptions, profile.rippleControl);
    SelectOption(kAngleSnapOptions, profile.angleSnap);
    SetSlider("ms_1_slider_light_off", profile.lightOffTimer);
    ShowLightOffLabel(profile.lightOffTimer);
    SetSlider("ms_1_slider_sleep_timer", profile.sleepTimer);
    ShowSleepTimerLabel(profile.sleepTimer);
    SetSlider("ms_1_slider_key_debounce", profile.keyDebounce);
    ShowKeyDebounceLabel(profile.keyDebounce);
}

void PageView::ShowChannelSections(const ConnectionMode& connection, const ProfileRecord* profile) const {
    // With no profile, the lighting rows keep their current visibility.
    if (profile != nullptr) {
        ShowLightingRows(profile->lightMode);
    }
    // The sections are shown for a cable, or for a receiver that is both attached and online. When
    // neither holds and Bluetooth is not connected either, nothing here changes, so the earlier
    // state stays.
    const bool cableOrLiveReceiver = connection.wiredState == ConnectionMode::kAttached ||
                                     (connection.receiverState == ConnectionMode::kAttached &&
                                      connection.receiverOnline != 0);
    if (cableOrLiveReceiver) {
        SetVisible("ms_1_check_prate", true);
        SetVisible("ms_1_check_key_debounce", true);
    } else if (connection.bleConnected != 0) {
        // On Bluetooth each header check box is cleared as well as hidden; the section bodies are
        // then hidden by their own names.
        for (const char* header : {"ms_1_check_prate", "ms_1_check_key_debounce"}) {
            if (auto* check = window_.FindControl<toolkit::CheckBox>(header)) {
                check->SetChecked(false);
                check->SetVisible(false);
            }
        }
        SetVisible("ms_1_ver_prate", false);
        SetVisible("ms_1_hor_key_debounce", false);
    }
}

void PageView::ShowLightingRows(std::int32_t lightMode) const {
    // Examples: 1 shows brightness and colour, 2 shows speed and colour, 5 shows speed alone, and
    // 0 or 12 hide all three rows.
    const bool brightness = lightMode == 1;
    const bool speed = lightMode >= 2 && lightMode <= 11;
    const bool colour = lightMode == 1 || lightMode == 2;
    SetVisible("ms_1_ver_brightness", brightness);
    SetVisible("ms_1_ver_breathspeed", speed);
    SetVisible("ms_1_hor_light_color", colour);
}

void PageView::ShowDpiStage(std::int32_t dpiStage) const { SelectOption(kDpiStageOptions, dpiStage); }

void PageView::ShowPollingRate(std::int32_t pollingRate) const {
    SelectOption(kPollingRateOptions, pollingRate);
    ShowPollingRateLabel(pollingRate);
}

void PageView::ShowLightMode(std::int32_t lightMode) const {
    if (auto* effects = window_.FindControl<toolkit::Combo>("ms_1_combo_light")) {
        effects->SelectItem(lightMode);
    }
    ShowLightingRows(lightMode);
}

void PageView::ShowBatteryPercent(int percent) const {
    SetPowerBar(percent);
    std::array<char, 16> text{};
    // A 16-byte buffer holds any int with the percent sign; the longest, "-2147483648%", needs 13
    // bytes with the terminator.
    std::snprintf(text.data(), text.size(), "%d%%", percent);
    SetPlainText("ms_1_label_power", text.data());
}

void PageView::ShowChargingLabel() const {
    if (auto* label = window_.FindControl<toolkit::Control>("ms_1_label_power")) {
        // Resource mode makes "charging_text" a language key; ShowBatteryPercent and
        // ClearBatteryLabel switch the same label back to plain text through SetPlainText.
        label->SetResourceText(true);
        label->SetText("charging_text");
    }
}

void PageView::ClearBatteryLabel() const { SetPlainText("ms_1_label_power", std::string()); }

void PageView::ShowChargeStep(int step) const { SetPowerBar(step); }

void PageView::SetPowerBar(int value) const {
    if (auto* power = window_.FindControl<toolkit::ProgressBar>("ms_1_progress_power")) {
        power->SetValue(value);
    }
}

void PageView::ShowChannelIndicator(TransportChannel channel, bool visible) const {
    switch (channel) {
        // Each case toggles only its own indicator and leaves the other two as they are; None
        // changes nothing.
        case TransportChannel::Wired:
            SetVisible("ms_1_wired", visible);
            break;
        case TransportChannel::Receiver:
            SetVisible("ms_1_wireless", visible);
            break;
        case TransportChannel::Bluetooth:
            SetVisible("ms_1_BLE", visible);
            break;
        case TransportChannel::None:
            break;
    }
}

void PageView::ShowSleepLabel(bool visible) const { SetVisible("ms_1_sleep_label", visible); }

void PageView::ShowAbsenceReason(std::string_view captionKey, std::string_view hintKey) const {
    // SetResourceText is not called here, so the caption is read in whatever text mode the label
    // already has.
    if (auto* label = window_.FindControl<toolkit::Control>("ms_1_sleep_label")) {
        label->SetText(std::string(captionKey));
        label->SetHintKey(std::string(hintKey));
    }
}

// Three cases. A shortcut becomes the modifier text plus the key's name under the current keyboard
// layout. A macro becomes the translated prefix plus the macro's display name. Any other kind
// becomes the function's label key in resource mode, or an empty text when ButtonFunctionOfKind
// finds no function.
void PageView::ShowButtonLabel(const ProfileRecord& profile, std::size_t entry) const {
    auto* label = window_.FindControl<toolkit::Control>(kKeyButtons.Name(entry));
    if (label == nullptr) {
        return;
    }
    const toolkit::ResourceManager& texts = window_.GetToolkit().GetResources();
    const ButtonSlot& slot = profile.buttons[entry];
    if (slot.assignment == kKindShortcut) {
        // The lookup holds texts by reference, so it is only used during this call.
        const auto lookup = [&texts](std::string_view key) { return texts.Text(key); };
        const std::string keyName = macros::NameOfUsage(slot.shortcutKey, keyboardLayout_, lookup);
        label->SetResourceText(false);
        label->SetText(macros::ShortcutText(slot.shortcutModifiers, keyName, lookup));
    } else if (slot.assignment == kKindMacro) {
        label->SetResourceText(false);
        label->SetText(texts.Text("assign_macro_text") + DisplayName(ReadTextField(slot.macroName)));
    } else {
        const auto function = ButtonFunctionOfKind(slot.assignment);
        label->SetResourceText(true);
        label->SetText(function ? std::string(function->labelKey) : std::string());
    }
}

void PageView::ShowSleepTimerLabel(std::int32_t sleepTimer) const {
    const toolkit::ResourceManager& texts = window_.GetToolkit().GetResources();
    // For example, 5 shows as the "sleep_timer_3_text" text, then "5", a space and the
    // "sleep_timer_2_text" text.
    SetPlainText("ms_1_label_sleep_timer",
                 texts.Text("sleep_timer_3_text") + std::to_string(sleepTimer) + " " + texts.Text("sleep_timer_2_text"));
}

void PageView::ShowLightOffLabel(std::int32_t lightOffTimer) const {
    const toolkit::ResourceManager& texts = window_.GetToolkit().GetResources();
    std::array<char, 32> value{};
    // The stored value counts half units, so 3 shows as "1.5" with one decimal.
    std::snprintf(value.data(), value.size(), "%.1f", lightOffTimer * 0.5);
    SetPlainText("ms_1_label_light_off",
                 texts.Text("sleep_timer_1_text") + value.data() + " " + texts.Text("sleep_timer_2_text"));
}

void PageView::ShowKeyDebounceLabel(std::int32_t keyDebounce) const {
    // KeyDebounceMs converts the stored value to milliseconds before " ms" is appended.
    SetPlainText("ms_1_label_key_debounce", std::to_string(KeyDebounceMs(keyDebounce)) + " ms");
}

void PageView::ShowBrightnessLabel(std::int32_t brightness) const {
    SetPlainText("ms_1_label_brightness", std::to_string(brightness));
}

void PageView::ShowBreathSpeedLabel(std::int32_t breathSpeed) const {
    SetPlainText("ms_1_label_breathspeed", std::to_string(breathSpeed));
}

void PageView::ShowPollingRateLabel(std::int32_t pollingRate) const {
    auto* label = window_.FindControl<toolkit::Control>("ms_1_label_prate");
    // A rate outside 0..3, or a missing label, leaves the label's text as it was.
    if (label != nullptr && pollingRate >= 0 && pollingRate < static_cast<std::int32_t>(kPollingRateKeys.size())) {
        label->SetResourceText(true);
        label->SetText(kPollingRateKeys[static_cast<std::size_t>(pollingRate)]);
    }
}

void PageView::SelectOption(const NumberedControls& options, std::int32_t zeroBasedIndex) const {
    // A negative index, or one at or past options.count, selects nothing, so no control name is
    // built for it.
    if (zeroBasedIndex < 0 || static_cast<std::size_t>(zeroBasedIndex) >= options.count) {
        return;
    }
    if (auto* option = window_.FindControl<toolkit::Option>(options.Name(static_cast<std::size_t>(zeroBasedIndex)))) {
        option->SetSelected(true);
    }
}

void PageView::SetSlider(std::string_view name, std::int32_t value) const {
    if (auto* slider = window_.FindControl<toolkit::Slider>(name)) {
        slider->SetValue(value);
    }
}

void PageView::SetPlainText(std::string_view name, const std::string& text) const {
    if (auto* control = window_.FindControl<toolkit::Control>(name)) {
        // Plain mode is set first, so the text shows as written and is never looked up as a
        // language key.
        control->SetResourceText(false);
        control->SetText(text);
    }
}

void PageView::SetVisible(const char* name, bool visible) const {
    if (auto* control = window_.FindControl<toolkit::Control>(name)) {
        control->SetVisible(visible);
    }
}

}  // namespace orvex::ui
