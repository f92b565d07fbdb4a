#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/KeyboardLayout.h"
#include "platform/linux/KeyPositions.h"

struct xkb_keymap;

namespace orvex::platform {

// The rules, model, layout, variant and options names an xkb keymap is built from. Layout,
// variant and options may list several entries ("de,us"); the first layout is the one used.
struct KeymapNames {
    std::string rules = "evdev";
    std::string model = "pc105";
    std::string layout = "us";
    std::string variant;
    std::string options;
};

// A keyboard layout read from an xkb keymap: every key position of KeyPositions with its
// virtual key (fixed keys from the table, character keys by AssignVirtualKeys) and the
// characters it types with no key held, taken once when the layout is built.
class XkbKeyboardLayout final : public KeyboardLayout {
public:
    // Builds the keymap from the xkb data installed on the system.
    static std::unique_ptr<XkbKeyboardLayout> FromNames(const KeymapNames& names, std::string& error);
    // Reads the keymap and the active layout group of the X server at display (":0"). The
    // server must number keys the evdev way (Linux key code + 8), as Xorg and Xvfb do.
    static std::unique_ptr<XkbKeyboardLayout> FromDisplay(const std::string& display, std::string& error);

    [[nodiscard]] std::uint32_t ScanCodeOfVirtualKey(std::uint32_t virtualKey) const override;
    [[nodiscard]] std::uint32_t VirtualKeyOfScanCode(std::uint32_t scanCode) const override;
    [[nodiscard]] std::uint32_t NumLockVirtualKeyOfScanCode(std::uint32_t scanCode) const override;
    [[nodiscard]] std::string CharactersOfVirtualKey(std::uint32_t virtualKey) const override;

    // The virtual key of a key event of the X server: keycode is the X key number (Linux key
    // code + 8), modifiers the real modifiers the event carries. Left and right modifiers stay
    // apart; a keypad key gives its digit while Num Lock is on and Shift is not held, else its
    // navigation key, as on Windows. 0 for a key without a virtual key.
    [[nodiscard]] std::uint32_t VirtualKeyOfKeyEvent(std::uint32_t keycode, std::uint32_t modifiers) const;

private:
    struct Key {
        const KeyPosition* position;
        std::uint32_t virtualKey;
        std::string characters;
    };
    // The real modifiers that stand for Shift and for Num Lock in the keymap.
    struct ModifierMasks {
        std::uint32_t shift = 0;
        std::uint32_t numLock = 0;
    };

    XkbKeyboardLayout(std::vector<Key> keys, ModifierMasks modifiers) : keys_(std::move(keys)), modifiers_(modifiers) {}
    static std::unique_ptr<XkbKeyboardLayout> FromKeymap(xkb_keymap& keymap, std::uint32_t layoutIndex);
    [[nodiscard]] const Key* FindVirtualKey(std::uint32_t virtualKey) const;
    [[nodiscard]] const Key* FindScanCode(std::uint32_t scanCode) const;
    // The virtual key of key: a keypad key's digit where numLockDigit is set, else its own.
    [[nodiscard]] static std::uint32_t VirtualKeyOf(const Key& key, bool numLockDigit);

    std::vector<Key> keys_;  // in KeyPositions order, only positions with a virtual key
    ModifierMasks modifiers_;
};

// Where the active layout is looked for.
struct ActiveLayoutSources {
    std::string display;                            // X display to ask first; empty: none
    std::filesystem::path keyboardConfiguration;  // the system's keyboard file, read next
};

// The X server's layout when display connects, else the one the keyboard configuration names,
// else "us"; nullptr when not even "us" can be built.
std::unique_ptr<KeyboardLayout> LoadActiveKeyboardLayout(const ActiveLayoutSources& sources);

// The keymap names of a keyboard configuration file in the shell format of
// /etc/default/keyboard (XKBMODEL, XKBLAYOUT, XKBVARIANT, XKBOPTIONS); nothing when the text
// names no layout.
std::optional<KeymapNames> ParseKeyboardConfiguration(std::string_view text);

}  // namespace orvex::platform
