#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::ui {

// A group of numbered controls of the settings page: names formed from a prefix and the numbers
// 1..count ("ms_1_slider_dpi_" + "3"). Indexes are 0-based, as the profile's fields count.
struct NumberedControls {
    std::string_view prefix;
    std::size_t count;

    [[nodiscard]] std::string Name(std::size_t index) const;
    // The index of the control called name; nothing for a name outside the group.
    [[nodiscard]] std::optional<std::size_t> IndexOf(std::string_view name) const;
};

inline constexpr NumberedControls kKeyButtons{"ms_1_btn_key_", 18};
// Key buttons 1..12 open the button assignment menu; the others have no click action.
inline constexpr NumberedControls kAssignableKeyButtons{"ms_1_btn_key_", 12};

inline constexpr NumberedControls kDpiStageOptions{"ms_1_option_dpi_step_", 8};
inline constexpr NumberedControls kDpiSliders{"ms_1_slider_dpi_", 8};
inline constexpr NumberedControls kDpiLabels{"ms_1_label_dpi_", 8};
inline constexpr NumberedControls kDpiEdits{"ms_1_edit_dpi_", 8};
inline constexpr NumberedControls kDpiColourButtons{"ms_1_btn_dpi_color_", 8};

inline constexpr NumberedControls kPollingRateOptions{"ms_1_btn_prate_", 4};
inline constexpr NumberedControls kLiftOffOptions{"ms_1_option_lift_of_distance_", 2};
inline constexpr NumberedControls kRippleOptions{"ms_1_option_ripple_control_", 2};
inline constexpr NumberedControls kAngleSnapOptions{"ms_1_option_angle_snap_", 2};

// The line under the apply button that says the mouse did not confirm the last apply.
inline constexpr std::string_view kNotConfirmedLabel = "ms_1_label_not_confirmed";
// The line under the apply button that says changes are not yet on the mouse.
inline constexpr std::string_view kUnsentLabel = "ms_1_label_unsent";
// The line under the apply button that says what the page shows is not on disk.
inline constexpr std::string_view kNotSavedLabel = "ms_1_label_not_saved";

}  // namespace orvex::ui
