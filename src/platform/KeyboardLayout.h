#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orvex::platform {

// The keyboard layout that turns key positions into virtual keys and characters.
//
// Virtual keys are the Windows virtual-key codes: letters and digits are their upper-case
// character (0x41 'A', 0x30 '0'), function and control keys have fixed codes, and the OEM keys
// (0xBA..0xC0, 0xDB..0xDF, 0xE2) are whatever punctuation or national character the layout puts
// on a position. Positions are PC set-1 make codes; an E0-prefixed key is written 0xE0xx (right
// Ctrl 0xE01D, Home 0xE047) and Pause, which sends E1 1D 45, is 0xE11D.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // The make code of the position that gives virtualKey in this layout, without its prefix
    // byte (Home gives 0x47, like keypad 7); 0 when no position gives it.
    [[nodiscard]] virtual std::uint32_t ScanCodeOfVirtualKey(std::uint32_t virtualKey) const = 0;

    // The virtual key this layout puts on a position, telling left from right modifiers; an
    // E0-prefixed position is asked for as 0xE0xx. 0 for a position without a virtual key.
    [[nodiscard]] virtual std::uint32_t VirtualKeyOfScanCode(std::uint32_t scanCode) const = 0;

    // The virtual key a position gives while Num Lock is on and Shift is not held: a keypad
    // key gives its digit or decimal point (keypad 1 gives 0x61, not End), any other position
    // what VirtualKeyOfScanCode gives.
    [[nodiscard]] virtual std::uint32_t NumLockVirtualKeyOfScanCode(std::uint32_t scanCode) const = 0;

    // The characters (UTF-8) the key of virtualKey types with no key held; a dead key gives
    // its spacing character (dead circumflex gives "^"). Empty when it types none.
    [[nodiscard]] virtual std::string CharactersOfVirtualKey(std::uint32_t virtualKey) const = 0;
};

// What the program works with when no layout at all can be built (no keymap from the X server,
// no system keyboard configuration, no keyboard data): no position gives a virtual key and no
// key types a character, so keys are named only where a fixed name exists.
class NoKeyboardLayout final : public KeyboardLayout {
public:
    [[nodiscard]] std::uint32_t ScanCodeOfVirtualKey(std::uint32_t /*virtualKey*/) const override { return 0; }
    [[nodiscard]] std::uint32_t VirtualKeyOfScanCode(std::uint32_t /*scanCode*/) const override { return 0; }
    [[nodiscard]] std::uint32_t NumLockVirtualKeyOfScanCode(std::uint32_t /*scanCode*/) const override { return 0; }
    [[nodiscard]] std::string CharactersOfVirtualKey(std::uint32_t /*virtualKey*/) const override { return {}; }
};

// The layout the user types with now; nullptr only when no layout at all can be built.
std::unique_ptr<KeyboardLayout> ActiveKeyboardLayout();

}  // namespace orvex::platform
