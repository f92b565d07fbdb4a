/*
 * Maps a Qt key event to a numeric key code from the rules and tables below, or 0 when no rule
 * matches. The checks run in a fixed order: keypad keys, then letters and digits, function keys,
 * modifiers, and last the named-key table. Each step returns at its first match.
 */
#include "toolkit/qt/KeyEvents.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace orvex::toolkit::qt {
namespace {

// X key codes of the right-hand modifiers (evdev code + 8), which Qt reports as the same key
// as their left-hand twins.
constexpr quint32 kRightCtrlKeyCode = 105;
constexpr quint32 kRightShiftKeyCode = 62;
constexpr quint32 kRightAltKeyCode = 108;
constexpr quint32 kRightMetaKeyCode = 134;

// One modifier: its Qt key, the codes of its left-hand and right-hand keys, and the X key code
// that marks the right-hand one.
struct ModifierKey {
    int qtKey;
    std::uint32_t left;
    std::uint32_t right;
    quint32 rightKeyCode;
};

// AltGr holds the same value in both its left and right fields, so either key gives one code.
constexpr std::array<ModifierKey, 5> kModifiers{{
    {Qt::Key_Control, 0xA2, 0xA3, kRightCtrlKeyCode},
    {Qt::Key_Shift, 0xA0, 0xA1, kRightShiftKeyCode},
    {Qt::Key_Alt, 0xA4, 0xA5, kRightAltKeyCode},
    {Qt::Key_AltGr, 0xA5, 0xA5, kRightAltKeyCode},
    {Qt::Key_Meta, 0x5B, 0x5C, kRightMetaKeyCode},
}};

// Several Qt keys share one code, such as Semicolon and Colon, so both characters printed on one
// key give the same result.
constexpr auto kNamedKeys = std::to_array<std::pair<int, std::uint32_t>>({
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D}, {Qt::Key_Pause, 0x13}, {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24}, {Qt::Key_Left, 0x25}, {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28}, {Qt::Key_Print, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
    {Qt::Key_Menu, 0x5D}, {Qt::Key_NumLock, 0x90}, {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
});

// The keypad's digits and operators, told apart from the main block by the keypad modifier.
std::uint32_t KeypadKey(int key) {
    // Keypad digits use a contiguous range: keypad 5 gives 0x60 + 5 = 0x65.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return 0x60 + static_cast<std::uint32_t>(key - Qt::Key_0);
    }
    switch (key) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        return 0;
    }
}

}  // namespace

std::uint32_t VirtualKeyOfKeyEvent(const QKeyEvent& event) {
    const int key = event.key();
    // This check comes first, so a keypad Plus takes its keypad code and not the Plus entry of the
    // named table. A keypad key that KeypadKey does not know falls through to the later rules.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (const std::uint32_t keypad = KeypadKey(key); keypad != 0) {
            return keypad;
        }
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<std::uint32_t>(key);  // Qt's codes of these keys are their ASCII capitals and digits
    }
    // For example, F3 gives 0x70 + (Key_F3 - Key_F1) = 0x70 + 2 = 0x72.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return 0x70 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    }
    if (const auto* modifier =
            std::ranges::find_if(kModifiers, [key](const ModifierKey& entry) { return entry.qtKey == key; });
        modifier != kModifiers.end()) {
        // Any other scan code, including the left key's, gives the left code.
        return event.nativeScanCode() == modifier->rightKeyCode ? modifier->right : modifier->left;
    }
    const auto* named = std::ranges::find_if(kNamedKeys, [key](const auto& entry) { return entry.first == key; });
    // A key that matches no rule gives 0, the same value KeypadKey returns when it finds no match.
    return named != kNamedKeys.end() ? named->second : 0;
}

}  // namespace orvex::toolkit::qt
