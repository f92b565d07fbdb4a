#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/KeyboardLayout.h"

namespace orvex::macros {

// The text of a language key in the active language.
using TextLookup = std::function<std::string(std::string_view key)>;

struct FoundUsage {
    bool found = false;
    std::uint8_t usage = 0;  // 0 when not found
};

// The keyboard usage of a virtual key. Letters, digits, punctuation, Enter, Escape, Backspace,
// Tab, Space, Caps Lock and F1..F12 are taken by the position the key has in layout, so a key
// records the same usage in every layout (the key typing 'A' on a French keyboard is the Q
// position, usage 20).
FoundUsage UsageFromVirtualKey(std::uint32_t virtualKey, const platform::KeyboardLayout& layout);

// The name of a keyboard usage or mouse-button code as the user reads it: for letters, digits
// and punctuation the upper-case character layout puts on the usage's position, otherwise the
// text of the key's language key; empty for codes that name no key. Traces "m_key = <name>".
std::string NameOfUsage(std::uint8_t usage, const platform::KeyboardLayout& layout, const TextLookup& text);

// The name of a virtual key: the text of its language key, or the upper-case characters it
// types in layout; empty when it types none.
std::string NameOfVirtualKey(std::uint32_t virtualKey, const platform::KeyboardLayout& layout,
                             const TextLookup& text);

// A key combination as the user reads it: the texts of the modifiers whose bits are set (Ctrl,
// Shift, Alt, Windows, in that order, as a shortcut assignment stores them), each followed by
// "+", then keyName.
std::string ShortcutText(std::uint8_t modifiers, std::string_view keyName, const TextLookup& text);

}  // namespace orvex::macros
