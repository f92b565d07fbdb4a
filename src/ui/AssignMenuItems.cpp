/*
 * Holds the fixed table of the assignment menu's item names and the kind byte each one chooses,
 * and looks it up both ways. By name, ignoring letter case, an unknown name falls back to the left
 * click; by kind, a kind missing from the table gives nothing.
 */
#include "ui/AssignMenuItems.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/TextCase.h"

namespace orvex::ui {
namespace {

// Each name and each kind appears once. The kinds have gaps (15, 18 to 21, 24 to 31, and so on),
// and a button holding such a kind gets no menu item.
constexpr std::array<AssignMenuItem, 52> kItems{{
    {"ms_1_button_off", 0},
    {"ms_1_click", 1},
    {"ms_1_menu", 2},
    {"ms_1_scroll", 3},
    {"ms_1_forward", 4},
    {"ms_1_backward", 5},
    {"ms_1_dpi_cycle", 6},
    {"ms_1_dpi_up", 7},
    {"ms_1_dpi_down", 8},
    {"ms_1_double_click", 9},
    {"ms_1_fire_button", 10},
    {"ms_1_scroll_up", 11},
    {"ms_1_scroll_down", 12},
    {"ms_1_titl_left", 13},
    {"ms_1_titl_right", 14},
    {"ms_1_shortcut", 16},
    {"ms_1_select_macro", 17},
    {"ms_1_easy_aim", 22},
    {"ms_1_led_loop", 23},
    {"ms_1_cut", 32},
    {"ms_1_copy", 33},
    {"ms_1_paste", 34},
    {"ms_1_open", 35},
    {"ms_1_save", 36},
    {"ms_1_find", 37},
    {"ms_1_redo", 38},
    {"ms_1_select_all", 40},
    {"ms_1_print", 41},
    {"ms_1_close_window", 42},
    {"ms_1_swap_windows", 43},
    {"ms_1_show_desktop", 44},
    {"ms_1_run_command", 45},
    {"ms_1_lock_pc", 46},
    {"ms_1_screen_capture", 50},
    {"ms_1_media_player", 64},
    {"ms_1_play_pause", 65},
    {"ms_1_media_stop", 66},
    {"ms_1_pre_track", 67},
    {"ms_1_next_track", 68},
    {"ms_1_volume_up", 69},
    {"ms_1_volume_down", 70},
    {"ms_1_mute", 71},
    {"ms_1_browser_home", 80},
    {"ms_1_browser_favorites", 81},
    {"ms_1_browser_forward", 82},
    {"ms_1_browser_backward", 83},
    {"ms_1_browser_stop", 84},
    {"ms_1_browser_refresh", 85},
    {"ms_1_browser_search", 86},
    {"ms_1_email", 87},
    {"ms_1_calculator", 88},
    {"ms_1_my_computer", 89},
}};

}  // namespace

std::span<const AssignMenuItem> AssignMenuItems() { return kItems; }

std::uint8_t KindOfMenuItem(std::string_view itemName) {
    // Both sides are upper-cased for every comparison, over a linear scan of the 52 items:
    // "MS_1_Copy" becomes "MS_1_COPY" and matches "ms_1_copy", giving 33.
    const std::string upper = platform::ToUpperCase(itemName);
    const auto found = std::ranges::find_if(
        kItems, [&upper](const AssignMenuItem& item) { return platform::ToUpperCase(item.name) == upper; });
    return found == kItems.end() ? kKindLeftClick : found->kind;
}

std::optional<std::string_view> MenuItemOfKind(std::uint8_t kind) {
    // The projection compares only the kind byte. Kind 15 finds nothing, since the table skips
    // from 14 to 16.
    const auto found = std::ranges::find(kItems, kind, &AssignMenuItem::kind);
    return found == kItems.end() ? std::nullopt : std::optional(found->name);
}

}  // namespace orvex::ui
