#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "device/model/ProfileRecord.h"
#include "device/model/ProfileSession.h"
#include "ui/PageView.h"

namespace orvex::toolkit {
class CheckBox;
class Combo;
class Control;
class Edit;
class Slider;
class WindowImplBase;
}  // namespace orvex::toolkit

namespace orvex::ui {

// The user's side of the settings page's controls: the section expanders, and every control
// that edits the current profile (DPI stages, lighting, polling rate, lift-off distance, ripple
// control, angle snap, movement mode, the timers, key debounce). An edit is written into the
// current profile under the session lock, shown, and ends in an apply request: at once for
// options, buttons and check boxes, after a pause for sliders and lighting combos, so that a
// drag leads to one apply. Runs on the user-interface thread; the lock is never held while the
// toolkit is called.
class SettingsControls {
public:
    static constexpr std::chrono::milliseconds kSliderApplyDelay{500};
    static constexpr std::chrono::milliseconds kLightingApplyDelay{200};
    static constexpr std::chrono::milliseconds kSectionScrollDelay{10};

    // refreshPage shows the current profile in every control (after the DPI reset).
    SettingsControls(toolkit::WindowImplBase& window, ProfileSession& session, PageView view,
                     std::function<void()> refreshPage);

    // Each takes a notification of its type from the page's controls and returns whether the
    // sender was one of the controls it serves.
    bool OnClick(toolkit::Control& sender);
    bool OnSelectChanged(const toolkit::Control& sender);
    bool OnCheckClick(const toolkit::CheckBox& sender);
    bool OnValueChanged(const toolkit::Slider& sender);
    bool OnItemSelect(const toolkit::Combo& sender, int index);
    // "killfocus" and "return": a DPI the user typed into a stage's edit.
    bool OnEditLeft(toolkit::Edit& sender);
    bool OnTextChanged(toolkit::Edit& sender);

    // Posts the apply request (1541) to the main window.
    void RequestApply() const;
    // Starts (again) timer 513, which requests an apply when it fires.
    void RequestDelayedApply(std::chrono::milliseconds delay) const;

private:
    // Opens the colour picker under button with the colour of a DPI stage (0-based), or of the
    // lighting without one, and stores the colour picked.
    void PickColour(toolkit::Control& button, std::optional<std::size_t> dpiStage);
    void ResetDpiStages();
    [[nodiscard]] const ProfileRecord* Current() const;

    toolkit::WindowImplBase& window_;
    ProfileSession& session_;
    PageView view_;
    std::function<void()> refreshPage_;
};

// The digit filter of numeric edits: removes every character but 0..9 and, when it removed
// something, puts the caret at the end of what is left.
void KeepDigitsOnly(toolkit::Edit& edit);

}  // namespace orvex::ui
