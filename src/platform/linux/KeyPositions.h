#pragma once

#include <cstdint>
#include <span>

namespace orvex::platform {

// What decides the virtual key of a key position.
enum class KeyRole : std::uint8_t {
    Fixed,      // a function, control or keypad key: the same virtual key in every layout
    Character,  // a letter, digit or punctuation key: the layout's characters decide
    Keypad,     // a keypad key that Num Lock turns from a navigation key into a digit
};

// One key of a PC keyboard, named both ways the system meets it.
struct KeyPosition {
    std::uint32_t scanCode;   // set-1 make code; 0xE0xx for E0-prefixed keys, 0xE11D for Pause
    std::uint32_t evdevCode;  // Linux input key code; xkb numbers the key evdevCode + 8
    KeyRole role;
    // Fixed keys: their virtual key. Keypad keys: their navigation key. Character keys: the one a US layout gives the position,
    // used when the layout's characters decide nothing (0 where US has no key there).
    std::uint32_t virtualKey;
    // A second virtual key that also names this position: the digit of a keypad key (keypad 7
    // is Home until Num Lock), the generic Shift, Ctrl or Alt of the left key. 0 none.
    std::uint32_t alternateVirtualKey;
};

// Every key position the layouts know, main block first in make-code order, then the
// E0-prefixed keys. Set-1 make codes equal Linux key codes in the main block only; beyond it
// this table is what ties the two together.
std::span<const KeyPosition> KeyPositions();

// xkb numbers a key by its Linux key code plus this.
inline constexpr std::uint32_t kXkbKeycodeOffset = 8;

// The set-1 make code of the key xkb numbers keycode (as X11 and Wayland name keys); 0 for a
// key outside KeyPositions.
std::uint32_t ScanCodeOfXkbKeycode(std::uint32_t keycode);

}  // namespace orvex::platform
