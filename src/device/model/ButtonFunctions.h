#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvex {

// A function a mouse button can perform: the assignment kind stored in its ButtonSlot, the
// assignment-menu item that chooses it (empty for kinds only stored profiles carry) and the
// language key of the button's label (empty for the shortcut and macro kinds, whose labels
// are composed).
struct ButtonFunction {
    std::string_view menuItem;
    std::uint8_t kind;
    std::string_view labelKey;
};

std::span<const ButtonFunction> ButtonFunctions();

// The function of an assignment kind; nothing for a kind without a row.
std::optional<ButtonFunction> ButtonFunctionOfKind(std::uint8_t kind);

// The kind a menu item chooses, its name compared ignoring letter case; any other name
// chooses the left click.
std::uint8_t KindOfMenuItem(std::string_view menuItem);

}  // namespace orvex
