/*
 * Converts between a group's control names and 0-based indexes: Name appends index+1 to the
 * prefix.
 */
#include "ui/PageControlNames.h"

#include <charconv>

namespace orvex::ui {

std::string NumberedControls::Name(std::size_t index) const { return std::string(prefix) + std::to_string(index + 1); }

std::optional<std::size_t> NumberedControls::IndexOf(std::string_view name) const {
    if (!name.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size());
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Rejects an empty or non-digit suffix, trailing characters, a leading zero, and any number
    // past count. For example, "ms_1_btn_key_13" gives nothing in kAssignableKeyButtons.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.starts_with('0') || number < 1 ||
        number > count) {
        return std::nullopt;
    }
    return number - 1;
}

}  // namespace orvex::ui
