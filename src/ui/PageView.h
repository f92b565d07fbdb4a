#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/model/ProfileRecord.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ReportChannels.h"

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

struct NumberedControls;

// Shows a profile and the connection in the controls of the settings page. Every change is the
// program's own, so none raises a notification. Controls the skin lacks are skipped.
class PageView {
public:
    PageView(toolkit::WindowImplBase& window, const platform::KeyboardLayout& keyboardLayout);

    // Everything a profile sets: DPI stages and lighting, polling rate, the option groups, the
    // movement mode, the timers and debounce with their labels, the labels of the 18 key buttons.
    void ShowProfile(const ProfileRecord& profile) const;

    // The polling-rate and key-debounce sections by channel (the Bluetooth channel carries
    // neither), and the lighting rows of the current effect.
    void ShowChannelSections(const ConnectionMode& connection, const ProfileRecord* profile) const;
    // The lighting rows that belong to an effect: brightness and colour for 1, speed and colour
    // for 2, speed alone for 3 to 11, none otherwise.
    void ShowLightingRows(std::int32_t lightMode) const;

    // The option of a DPI stage (0-based), the polling-rate button (index 0..3) with its label,
    // and the lighting effect with its rows.
    void ShowDpiStage(std::int32_t dpiStage) const;
    void ShowPollingRate(std::int32_t pollingRate) const;
    void ShowLightMode(std::int32_t lightMode) const;

    // The battery level: the power bar at percent and "<percent>%" as plain text.
    void ShowBatteryPercent(int percent) const;
    // The battery label while the mouse charges: the language text "charging_text".
    void ShowChargingLabel() const;
    // The battery label empty, as plain text.
    void ClearBatteryLabel() const;
    // The power bar at one step of the charging sweep.
    void ShowChargeStep(int step) const;

    // The indicator of the channel that holds the mouse.
    void ShowChannelIndicator(TransportChannel channel, bool visible) const;
    // The label that says the mouse is asleep.
    void ShowSleepLabel(bool visible) const;
    // The sleep label's words for why the mouse cannot be reached (a language key), and its
    // hint with what to do (the tooltip, and the description screen readers give).
    void ShowAbsenceReason(std::string_view captionKey, std::string_view hintKey) const;
    // Shows or hides a control by name (a section's body).
    void SetVisible(const char* name, bool visible) const;

    // What shows the value of DPI stage (0-based): its slider, its label and its edit.
    void ShowDpiSlider(std::size_t stage, std::int32_t sliderUnits) const;
    void ShowDpiLabel(std::size_t stage, std::int32_t sliderUnits) const;
    void ShowDpiEdit(std::size_t stage, std::int32_t sliderUnits) const;
    // The background of a colour button, for a record colour.
    void ShowColourButton(std::string_view name, std::uint32_t recordColour) const;

    // The label of key button entry + 1 for its assignment.
    void ShowButtonLabel(const ProfileRecord& profile, std::size_t entry) const;

    void ShowSleepTimerLabel(std::int32_t sleepTimer) const;
    void ShowLightOffLabel(std::int32_t lightOffTimer) const;
    void ShowKeyDebounceLabel(std::int32_t keyDebounce) const;
    // The lighting sliders' values, as they stand.
    void ShowBrightnessLabel(std::int32_t brightness) const;
    void ShowBreathSpeedLabel(std::int32_t breathSpeed) const;
    void ShowPollingRateLabel(std::int32_t pollingRate) const;

private:
    void ShowDpiStages(const ProfileRecord& profile) const;
    void ShowLighting(const ProfileRecord& profile) const;
    void ShowGeneralSettings(const ProfileRecord& profile) const;
    void SelectOption(const NumberedControls& options, std::int32_t zeroBasedIndex) const;
    void SetSlider(std::string_view name, std::int32_t value) const;
    void SetPlainText(std::string_view name, const std::string& text) const;
    void SetPowerBar(int value) const;

    toolkit::WindowImplBase& window_;
    const platform::KeyboardLayout& keyboardLayout_;
};

// The ARGB colour the toolkit shows for a record colour (bytes R, G, B, 0).
std::uint32_t ArgbOfRecordColour(std::uint32_t recordColour);

}  // namespace orvex::ui
