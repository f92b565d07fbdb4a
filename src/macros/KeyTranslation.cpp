/*
 * Maps between virtual keys, keyboard usages and display names. UsageFromVirtualKey finds the
 * first KeyTable row for a virtual key. For usages 4..69, it then re-resolves through the layout's
 * scan code, so a key is sent by its position. NameOfUsage names character usages 4..57 through
 * the layout's virtual key at that row's scan code, and other usages through fixed language keys.
 * NameOfVirtualKey uses a fixed language key when one exists, otherwise the layout's characters in
 * upper case. ShortcutText prefixes modifier names to a key name.
 */
#include "macros/KeyTranslation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "device/model/ProfileRecord.h"
#include "macros/KeyTable.h"
#include "platform/TextCase.h"
#include "platform/Trace.h"

namespace orvex::macros {
namespace {

// Usages of the keys translated by position; the character keys among them are also named by
// the character on their position.
constexpr std::uint32_t kFirstPositionalUsage = 4;    // 'A'
// Only 4..57 are named through layout characters in NameOfUsage; F1..F12 (58..69) are positional
// for UsageFromVirtualKey only.
constexpr std::uint32_t kLastCharacterUsage = 57;     // Caps Lock
constexpr std::uint32_t kLastPositionalUsage = 69;    // F12

using FixedName = std::pair<std::uint32_t, std::string_view>;

constexpr std::array<std::string_view, 12> kFunctionKeys{
    "key_F1", "key_F2", "key_F3", "key_F4", "key_F5", "key_F6",
    "key_F7", "key_F8", "key_F9", "key_F10", "key_F11", "key_F12",
};

constexpr std::array<std::string_view, 10> kKeypadDigits{
    "key_Num_0", "key_Num_1", "key_Num_2", "key_Num_3", "key_Num_4",
    "key_Num_5", "key_Num_6", "key_Num_7", "key_Num_8", "key_Num_9",
};

// Usages named by a language key, apart from F1..F12 (58..69) and keypad 1..9 (89..97).
// 102..104 have a language key, the empty one.
constexpr auto kUsageNames = std::to_array<FixedName>({
    {70, "key_Print Scr"}, {71, "key_Scroll Lock"}, {72, "key_Pause"}, {73, "key_Insert"},
    {74, "key_Home"}, {75, "key_Page Up"}, {76, "key_Delete"}, {77, "key_End"},
    {78, "key_Page Down"}, {79, "key_Right"}, {80, "key_Left"}, {81, "key_Down"},
    {82, "key_Up"}, {83, "key_Num Lock"}, {84, "key_Num_/"}, {85, "key_Num_*"},
    {86, "key_Num_-"}, {87, "key_Num_+"}, {88, "key_Num_Enter"}, {98, "key_Num_0"},
    {99, "key_Num_."}, {100, "key_\\"}, {101, "key_APP"},
    {102, ""}, {103, ""}, {104, ""},
    {130, "Sleep"}, {136, "Kana/Roma"}, {221, "`"},
    {224, "key_LCtrl"}, {225, "key_LShift"}, {226, "key_LAlt"}, {227, "key_LWin"},
    {228, "key_RCtrl"}, {229, "key_RShift"}, {230, "key_RAlt"}, {231, "key_RWin"},
    {241, "L_Button"}, {242, "R_Button"}, {243, "M_Button"}, {244, "Backward_Button"}, {245, "Forward_Button"},
});

// Virtual keys named by a language key, apart from keypad 0..9 (0x60..0x69) and F1..F12
// (0x70..0x7B).
constexpr auto kVirtualKeyNames = std::to_array<FixedName>({
    {0x08, "key_BackSpace"}, {0x09, "key_Tab"}, {0x0D, "key_Enter"}, {0x10, "key_LShift"},
    {0x11, "key_LCtrl"}, {0x12, "key_LAlt"}, {0x13, "key_Pause"}, {0x14, "key_Caplk"},
    {0x1B, "key_Esc"}, {0x20, "key_Space"}, {0x21, "key_Page Up"}, {0x22, "key_Page Down"},
    {0x23, "key_End"}, {0x24, "key_Home"}, {0x25, "key_Left"}, {0x26, "key_Up"},
    {0x27, "key_Right"}, {0x28, "key_Down"}, {0x2A, "key_Print Scr"}, {0x2C, "key_Print Scr"},
    {0x2D, "key_Insert"}, {0x2E, "key_Delete"}, {0x5B, "key_LWin"}, {0x5C, "key_RWin"},
    {0x5D, "key_APP"}, {0x6A, "key_Num_*"}, {0x6B, "key_Num_+"}, {0x6C, "key_Num_Enter"},
    {0x6D, "key_Num_-"}, {0x6E, "key_Num_."}, {0x6F, "key_Num_/"}, {0x90, "key_Num Lock"},
    {0x91, "key_Scroll Lock"}, {0xA0, "key_LShift"}, {0xA1, "key_RShift"}, {0xA2, "key_LCtrl"},
    {0xA3, "key_RCtrl"}, {0xA4, "key_LAlt"}, {0xA5, "key_RAlt"}, {0xF0, "key_Caplk"},
});

// Linear search through a fixed list; the first entry with the code wins.
template <std::size_t N>
std::optional<std::string_view> Find(const std::array<FixedName, N>& names, std::uint32_t code) {
    const auto found = std::find_if(names.begin(), names.end(), [code](const FixedName& name) { return name.first == code; });
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string_view> TextKeyOfUsage(std::uint32_t usage) {
    if (usage >= 58 && usage <= 69) {
        // Usage 58 gives index 0, key_F1; usage 69 gives key_F12.
        return kFunctionKeys[usage - 58];
    }
    if (usage >= 89 && usage <= 97) {
        // Usage 89 gives index 1, key_Num_1, and 97 gives key_Num_9; keypad 0 (usage 98) is in
        // kUsageNames instead.
        return kKeypadDigits[usage - 88];
    }
    return Find(kUsageNames, usage);
}

std::optional<std::string_view> TextKeyOfVirtualKey(std::uint32_t virtualKey) {
    // 0x60 gives key_Num_0 and 0x69 gives key_Num_9.
    if (virtualKey >= 0x60 && virtualKey <= 0x69) {
        return kKeypadDigits[virtualKey - 0x60];
    }
    if (virtualKey >= 0x70 && virtualKey <= 0x7B) {
        return kFunctionKeys[virtualKey - 0x70];
    }
    return Find(kVirtualKeyNames, virtualKey);
}

// column points at a KeyRow member, so one search serves the virtualKey, usage and scanCode
// columns; the first match wins, so KeyTable's order decides duplicates.
const KeyRow* FirstRow(std::uint32_t KeyRow::*column, std::uint32_t value) {
    const auto found =
        std::find_if(KeyTable.begin(), KeyTable.end(), [column, value](const KeyRow& row) { return row.*column == value; });
    return found == KeyTable.end() ? nullptr : &*found;
}

// KeyTable's static_assert keeps every usage within a byte, so the cast loses nothing.
FoundUsage Found(const KeyRow& row) { return {true, static_cast<std::uint8_t>(row.usage)}; }

}  // namespace

FoundUsage UsageFromVirtualKey(std::uint32_t virtualKey, const platform::KeyboardLayout& layout) {
    const KeyRow* row = FirstRow(&KeyRow::virtualKey, virtualKey);
    if (row == nullptr) {
        return {};
    }
    // Usages outside 4..69 (navigation, keypad, modifiers) are not translated by position; the
    // row's own usage is returned.
    if (row->usage < kFirstPositionalUsage || row->usage > kLastPositionalUsage) {
        return Found(*row);
    }
    // Example: if the layout puts virtual key 0x5A at scan code 0x15, the scan-code search finds
    // {0x59, 28, 0x15}, giving usage 28, the US key at that position.
    const std::uint32_t scanCode = layout.ScanCodeOfVirtualKey(virtualKey);
    // Non-positional rows hold scan code 0, so searching for 0 would match the wrong row; 0 and
    // unknown scan codes fall back to the row found by virtual key.
    const KeyRow* position = scanCode == 0 ? nullptr : FirstRow(&KeyRow::scanCode, scanCode);
    return Found(position == nullptr ? *row : *position);
}

std::string NameOfUsage(std::uint8_t usage, const platform::KeyboardLayout& layout, const TextLookup& text) {
    std::string name;
    // Example: usage 4 finds row {0x41, 4, 0x1E}; the layout's virtual key at 0x1E names it, so
    // the name shows what that position types on the current layout.
    if (usage >= kFirstPositionalUsage && usage <= kLastCharacterUsage) {
        const KeyRow* row = FirstRow(&KeyRow::usage, usage);
        // Usage 50 has no row and goes on as virtual key 0.
        const std::uint32_t virtualKey = row == nullptr ? 0 : layout.VirtualKeyOfScanCode(row->scanCode);
        name = NameOfVirtualKey(virtualKey, layout, text);
    } else if (const auto key = TextKeyOfUsage(usage)) {
        // Usages outside these ranges and lists leave name empty.
        name = text(*key);
    }
    platform::Trace("m_key = " + name);
    return name;
}

std::string NameOfVirtualKey(std::uint32_t virtualKey, const platform::KeyboardLayout& layout,
                             const TextLookup& text) {
    if (const auto key = TextKeyOfVirtualKey(virtualKey)) {
        return text(*key);
    }
    // Keys without a fixed name, such as letters and punctuation, are named by the layout's
    // characters in upper case.
    return platform::ToUpperCase(layout.CharactersOfVirtualKey(virtualKey));
}

std::string ShortcutText(std::uint8_t modifiers, std::string_view keyName, const TextLookup& text) {
    constexpr std::array<std::pair<std::uint8_t, std::string_view>, 4> kModifierKeys{{
        {kModifierCtrl, "keyboard_ctrl_text"},
        {kModifierShift, "keyboard_shift_text"},
        {kModifierAlt, "keyboard_alt_text"},
        {kModifierWindows, "keyboard_win_text"},
    }};
    std::string combination;
    // Modifiers are always listed Ctrl, Shift, Alt, Windows. Example: Ctrl and Shift with key name
    // "A" give the Ctrl text, "+", the Shift text, "+", then "A".
    for (const auto& [bit, key] : kModifierKeys) {
        if ((modifiers & bit) != 0) {
            combination += text(key) + "+";
        }
    }
    // With no modifier bits set, the result is just keyName.
    return combination.append(keyName);
}

}  // namespace orvex::macros
