/*
 * Holds a constant table that ties each PC key's set-1 make code to its Linux key code, its role
 * and the virtual keys it stands for. Three helpers fill in the role of each entry. KeyPositions
 * hands out the whole table as a span, and ScanCodeOfXkbKeycode searches it linearly to turn an
 * xkb keycode back into a make code.
 */
#include "platform/linux/KeyPositions.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

namespace orvex::platform {
namespace {

// Only the left Shift, Ctrl and Alt entries pass an alternate, so the generic modifier keys name
// those and never the right-hand keys.
constexpr KeyPosition Fixed(std::uint32_t scanCode, std::uint32_t evdevCode, std::uint32_t virtualKey,
                            std::uint32_t alternateVirtualKey = 0) {
    return {scanCode, evdevCode, KeyRole::Fixed, virtualKey, alternateVirtualKey};
}

// A keypad key: its navigation key, and its digit (or decimal point) while Num Lock is on.
constexpr KeyPosition Keypad(std::uint32_t scanCode, std::uint32_t evdevCode, std::uint32_t navigationVirtualKey,
                             std::uint32_t numLockVirtualKey) {
    // KEY_KP7, for example, holds 0x24, which the E0-prefixed Home entry holds too, so the two
    // positions are told apart by make code, not by virtual key.
    return {scanCode, evdevCode, KeyRole::Keypad, navigationVirtualKey, numLockVirtualKey};
}

// Letters and digits carry their capital or digit as the US virtual key (KEY_Q gets 'Q');
// punctuation keys carry a number instead.
constexpr KeyPosition Character(std::uint32_t scanCode, std::uint32_t evdevCode, std::uint32_t usVirtualKey) {
    return {scanCode, evdevCode, KeyRole::Character, usVirtualKey, 0};
}

// Element type and count are deduced from the initialiser, so adding an entry needs no size
// change; because ScanCodeOfXkbKeycode takes the first match, an entry that repeated a Linux key
// code would never be found by it.
constexpr std::array kPositions{
    Fixed(0x01, KEY_ESC, 0x1B),
    Character(0x02, KEY_1, '1'),
    Character(0x03, KEY_2, '2'),
    Character(0x04, KEY_3, '3'),
    Character(0x05, KEY_4, '4'),
    Character(0x06, KEY_5, '5'),
    Character(0x07, KEY_6, '6'),
    Character(0x08, KEY_7, '7'),
    Character(0x09, KEY_8, '8'),
    Character(0x0A, KEY_9, '9'),
    Character(0x0B, KEY_0, '0'),
    Character(0x0C, KEY_MINUS, 0xBD),
    Character(0x0D, KEY_EQUAL, 0xBB),
    Fixed(0x0E, KEY_BACKSPACE, 0x08),
    Fixed(0x0F, KEY_TAB, 0x09),
    Character(0x10, KEY_Q, 'Q'),
    Character(0x11, KEY_W, 'W'),
    Character(0x12, KEY_E, 'E'),
    Character(0x13, KEY_R, 'R'),
    Character(0x14, KEY_T, 'T'),
    Character(0x15, KEY_Y, 'Y'),
    Character(0x16, KEY_U, 'U'),
    Character(0x17, KEY_I, 'I'),
    Character(0x18, KEY_O, 'O'),
    Character(0x19, KEY_P, 'P'),
    Character(0x1A, KEY_LEFTBRACE, 0xDB),
    Character(0x1B, KEY_RIGHTBRACE, 0xDD),
    Fixed(0x1C, KEY_ENTER, 0x0D),
    Fixed(0x1D, KEY_LEFTCTRL, 0xA2, 0x11),
    Character(0x1E, KEY_A, 'A'),
    Character(0x1F, KEY_S, 'S'),
    Character(0x20, KEY_D, 'D'),
    Character(0x21, KEY_F, 'F'),
    Character(0x22, KEY_G, 'G'),
    Character(0x23, KEY_H, 'H'),
    Character(0x24, KEY_J, 'J'),
    Character(0x25, KEY_K, 'K'),
    Character(0x26, KEY_L, 'L'),
    Character(0x27, KEY_SEMICOLON, 0xBA),
    Character(0x28, KEY_APOSTROPHE, 0xDE),
    Character(0x29, KEY_GRAVE, 0xC0),
    Fixed(0x2A, KEY_LEFTSHIFT, 0xA0, 0x10),
    Character(0x2B, KEY_BACKSLASH, 0xDC),
    Character(0x2C, KEY_Z, 'Z'),
    Character(0x2D, KEY_X, 'X'),
    Character(0x2E, KEY_C, 'C'),
    Character(0x2F, KEY_V, 'V'),
    Character(0x30, KEY_B, 'B'),
    Character(0x31, KEY_N, 'N'),
    Character(0x32, KEY_M, 'M'),
    Character(0x33, KEY_COMMA, 0xBC),
    Character(0x34, KEY_DOT, 0xBE),
    Character(0x35, KEY_SLASH, 0xBF),
    Fixed(0x36, KEY_RIGHTSHIFT, 0xA1),
    Fixed(0x37, KEY_KPASTERISK, 0x6A),
    Fixed(0x38, KEY_LEFTALT, 0xA4, 0x12),
    Fixed(0x39, KEY_SPACE, 0x20),
    Fixed(0x3A, KEY_CAPSLOCK, 0x14),
    Fixed(0x3B, KEY_F1, 0x70),
    Fixed(0x3C, KEY_F2, 0x71),
    Fixed(0x3D, KEY_F3, 0x72),
    Fixed(0x3E, KEY_F4, 0x73),
    Fixed(0x3F, KEY_F5, 0x74),
    Fixed(0x40, KEY_F6, 0x75),
    Fixed(0x41, KEY_F7, 0x76),
    Fixed(0x42, KEY_F8, 0x77),
    Fixed(0x43, KEY_F9, 0x78),
    Fixed(0x44, KEY_F10, 0x79),
    Fixed(0x45, KEY_NUMLOCK, 0x90),
    Fixed(0x46, KEY_SCROLLLOCK, 0x91),
    Keypad(0x47, KEY_KP7, 0x24, 0x67),
    Keypad(0x48, KEY_KP8, 0x26, 0x68),
    Keypad(0x49, KEY_KP9, 0x21, 0x69),
    Fixed(0x4A, KEY_KPMINUS, 0x6D),
    Keypad(0x4B, KEY_KP4, 0x25, 0x64),
    Keypad(0x4C, KEY_KP5, 0x0C, 0x65),
    Keypad(0x4D, KEY_KP6, 0x27, 0x66),
    Fixed(0x4E, KEY_KPPLUS, 0x6B),
    Keypad(0x4F, KEY_KP1, 0x23, 0x61),
    Keypad(0x50, KEY_KP2, 0x28, 0x62),
    Keypad(0x51, KEY_KP3, 0x22, 0x63),
    Keypad(0x52, KEY_KP0, 0x2D, 0x60),
    Keypad(0x53, KEY_KPDOT, 0x2E, 0x6E),
    Character(0x56, KEY_102ND, 0xE2),
    Fixed(0x57, KEY_F11, 0x7A),
    Fixed(0x58, KEY_F12, 0x7B),
    Character(0x73, KEY_RO, 0xC1),
    Character(0x7D, KEY_YEN, 0),
    Fixed(0xE01C, KEY_KPENTER, 0x0D),
    Fixed(0xE01D, KEY_RIGHTCTRL, 0xA3),
    Fixed(0xE035, KEY_KPSLASH, 0x6F),
    Fixed(0xE037, KEY_SYSRQ, 0x2C),
    Fixed(0xE038, KEY_RIGHTALT, 0xA5),
    Fixed(0xE047, KEY_HOME, 0x24),
    Fixed(0xE048, KEY_UP, 0x26),
    Fixed(0xE049, KEY_PAGEUP, 0x21),
    Fixed(0xE04B, KEY_LEFT, 0x25),
    Fixed(0xE04D, KEY_RIGHT, 0x27),
    Fixed(0xE04F, KEY_END, 0x23),
    Fixed(0xE050, KEY_DOWN, 0x28),
    Fixed(0xE051, KEY_PAGEDOWN, 0x22),
    Fixed(0xE052, KEY_INSERT, 0x2D),
    Fixed(0xE053, KEY_DELETE, 0x2E),
    Fixed(0xE05B, KEY_LEFTMETA, 0x5B),
    Fixed(0xE05C, KEY_RIGHTMETA, 0x5C),
    Fixed(0xE05D, KEY_COMPOSE, 0x5D),
    Fixed(0xE11D, KEY_PAUSE, 0x13),
};

}  // namespace

// The array has static storage, so the span stays valid for the whole program.
std::span<const KeyPosition> KeyPositions() { return kPositions; }

std::uint32_t ScanCodeOfXkbKeycode(std::uint32_t keycode) {
    // Adding the offset to each entry, rather than subtracting it from keycode, keeps keycodes
    // below 8 from wrapping round as unsigned numbers. For example keycode 9 matches KEY_ESC (1 +
    // 8) and gives make code 0x01, while keycode 0 matches nothing.
    const auto found = std::find_if(kPositions.begin(), kPositions.end(), [keycode](const KeyPosition& position) {
        return position.evdevCode + kXkbKeycodeOffset == keycode;
    });
    // 0 can mean "not found" because no entry has make code 0.
    return found == kPositions.end() ? 0 : found->scanCode;
}

}  // namespace orvex::platform
