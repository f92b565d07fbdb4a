#include "device/model/ButtonFunctions.h"

#include <algorithm>
#include <array>

#include "device/model/ProfileRecord.h"

namespace orvex {
namespace {

constexpr std::array<ButtonFunction, 57> kFunctions{{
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

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

std::span<const ButtonFunction> ButtonFunctions() { return kFunctions; }

std::optional<ButtonFunction> ButtonFunctionOfKind(std::uint8_t kind) {
    const auto found = std::ranges::find(kFunctions, kind, &ButtonFunction::kind);
    return found == kFunctions.end() ? std::nullopt : std::optional(*found);
}

std::uint8_t KindOfMenuItem(std::string_view menuItem) {
    const auto found = std::ranges::find_if(kFunctions, [menuItem](const ButtonFunction& function) {
        return !function.menuItem.empty() && EqualIgnoringCase(function.menuItem, menuItem);
    });
    return found == kFunctions.end() ? kKindLeftClick : found->kind;
}

}  // namespace orvex
