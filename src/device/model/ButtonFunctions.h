#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvex {

// A function a mouse button can perform: the assignment kind stored in its ButtonSlot and the
// language key of the button's label (empty for the shortcut and macro kinds, whose labels are
// composed).
struct ButtonFunction {
    std::uint8_t kind;
    std::string_view labelKey;
};

// The function of an assignment kind; nothing for a kind without a row.
std::optional<ButtonFunction> ButtonFunctionOfKind(std::uint8_t kind);

}  // namespace orvex
