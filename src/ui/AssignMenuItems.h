#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "device/model/ProfileChecks.h"  // the menu's left-click rule, KeepsALeftClick
#include "device/model/ProfileRecord.h"

namespace orvex::ui {

// An item of the button assignment menu ("MS/MS_1/ms_1_menu.xml") and the assignment kind it
// chooses.
struct AssignMenuItem {
    std::string_view name;
    std::uint8_t kind;
};

std::span<const AssignMenuItem> AssignMenuItems();

// The kind a menu item chooses, its name compared ignoring letter case; any other name chooses
// the left click.
std::uint8_t KindOfMenuItem(std::string_view itemName);

// The item that chooses kind; nothing for a kind the menu does not offer.
std::optional<std::string_view> MenuItemOfKind(std::uint8_t kind);

}  // namespace orvex::ui
