/*
 * Builds a keyboard layout from an xkb keymap, taken from a running X server, from the names in a
 * keyboard configuration file, or from the default names. FromKeymap builds two xkb states in one
 * layout group, one plain and one with Shift held. It reads what each character key types in both
 * states, and AssignVirtualKeys picks their virtual keys from that. It then keeps every position
 * whose virtual key is nonzero, with its unshifted text and the real modifier masks of Shift and
 * Num Lock. The lookups search that list linearly by virtual key, scan code or X keycode, and
 * LoadActiveKeyboardLayout tries the sources in turn, tracing each failure.
 */
#include "platform/linux/XkbKeyboardLayout.h"

#include <linux/input-event-codes.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/Trace.h"
#include "platform/linux/KeyPositions.h"
#include "platform/linux/VirtualKeyAssignment.h"

namespace orvex::platform {
namespace {

// Wraps a C release function as a deleter type, so each unique_ptr alias below frees its handle
// with the matching xkb or xcb call.
template <typename T, void (*Release)(T*)>
struct Releaser {
    void operator()(T* handle) const { Release(handle); }
};
using Context = std::unique_ptr<xkb_context, Releaser<xkb_context, xkb_context_unref>>;
using Keymap = std::unique_ptr<xkb_keymap, Releaser<xkb_keymap, xkb_keymap_unref>>;
using State = std::unique_ptr<xkb_state, Releaser<xkb_state, xkb_state_unref>>;
using Connection = std::unique_ptr<xcb_connection_t, Releaser<xcb_connection_t, xcb_disconnect>>;

// On failure the returned context is null and error is set; callers test the context, not error.
Context NewContext(std::string& error) {
    // Only the names given count: no XKB_DEFAULT_* variables from the environment.
    Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) {
        error = "cannot create an xkb context";
        return context;
    }
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);  // failures are reported by result
    return context;
}

// Dead keys type nothing by themselves; they are named by the spacing form of their accent.
constexpr std::array<std::pair<xkb_keysym_t, xkb_keysym_t>, 14> kDeadKeySpacing{{
    {XKB_KEY_dead_grave, XKB_KEY_grave},
    {XKB_KEY_dead_acute, XKB_KEY_acute},
    {XKB_KEY_dead_circumflex, XKB_KEY_asciicircum},
    {XKB_KEY_dead_tilde, XKB_KEY_asciitilde},
    {XKB_KEY_dead_macron, XKB_KEY_macron},
    {XKB_KEY_dead_breve, XKB_KEY_breve},
    {XKB_KEY_dead_abovedot, XKB_KEY_abovedot},
    {XKB_KEY_dead_diaeresis, XKB_KEY_diaeresis},
    {XKB_KEY_dead_abovering, 0x10002DA},  // U+02DA RING ABOVE, which has no named keysym
    {XKB_KEY_dead_doubleacute, XKB_KEY_doubleacute},
    {XKB_KEY_dead_caron, XKB_KEY_caron},
    {XKB_KEY_dead_cedilla, XKB_KEY_cedilla},
    {XKB_KEY_dead_ogonek, XKB_KEY_ogonek},
    {XKB_KEY_dead_iota, 0x100037A},  // U+037A GREEK YPOGEGRAMMENI
}};

// The keysym that stands for what a key types: its own, or a dead key's spacing accent.
xkb_keysym_t TypedKeysym(xkb_keysym_t keysym) {
    // Linear search of the 14 pairs; a keysym that is not a listed dead key comes back unchanged.
    const auto dead = std::find_if(kDeadKeySpacing.begin(), kDeadKeySpacing.end(),
                                   [keysym](const auto& entry) { return entry.first == keysym; });
    return dead == kDeadKeySpacing.end() ? keysym : dead->second;
}

std::string KeysymText(xkb_keysym_t keysym) {
    std::array<char, 8> text{};
    // xkb_keysym_to_utf8 counts the terminating NUL, so 1 means an empty string and 0 or -1 mean
    // no text; acute gives two UTF-8 bytes plus NUL, length 3, and eight bytes hold any UTF-8
    // character.
    const int length = xkb_keysym_to_utf8(keysym, text.data(), text.size());
    return length > 1 ? std::string(text.data()) : std::string();
}

// A keyboard state with only the given modifiers held, in one layout group.
State StateWith(xkb_keymap& keymap, xkb_mod_mask_t modifiers, xkb_layout_index_t layoutIndex) {
    // xkb_state_new can fail; the caller gets a null State and must test it.
    State state(xkb_state_new(&keymap));
    if (state) {
        // The modifiers go in as depressed and the layout as the locked group, so the effective
        // group is layoutIndex whatever it held before.
        xkb_state_update_mask(state.get(), modifiers, 0, 0, 0, 0, layoutIndex);
    }
    return state;
}

// The real modifier (Mod2 as a rule) that Num Lock is mapped to: the one under which keypad 1
// types its digit. Shift does that too, by inverting the keypad, and is left out.
xkb_mod_mask_t NumLockModifiers(xkb_keymap& keymap, xkb_mod_mask_t shift, xkb_layout_index_t layoutIndex) {
    constexpr xkb_mod_index_t kRealModifiers = 8;  // Shift, Lock, Control, Mod1..Mod5
    constexpr xkb_keycode_t kKeypad1 = KEY_KP1 + kXkbKeycodeOffset;
    xkb_mod_mask_t mask = 0;
    // Tries each real modifier alone; with the order Shift, Lock, Control, Mod1..Mod5, a Num Lock
    // on Mod2 is index 4 and adds 0x10 to the mask.
    for (xkb_mod_index_t index = 0; index < kRealModifiers; ++index) {
        const xkb_mod_mask_t real = xkb_mod_mask_t{1} << index;
        // Shift gets no state at all; a null state fails the test below, as does one xkb could not
        // create.
        const State state = real == shift ? nullptr : StateWith(keymap, real, layoutIndex);
        if (state && xkb_state_key_get_one_sym(state.get(), kKeypad1) == XKB_KEY_KP_1) {
            mask |= real;
        }
    }
    return mask;
}

std::string CharactersOfKey(xkb_state& state, xkb_keycode_t keycode) {
    // A null buffer makes xkb return only the length the text needs, without its terminator.
    const int length = xkb_state_key_get_utf8(&state, keycode, nullptr, 0);
    // Dead keys and keys that type nothing land here; the keysym fallback gives a dead key its
    // spacing accent, or an empty string.
    if (length <= 0) {
        return KeysymText(TypedKeysym(xkb_state_key_get_one_sym(&state, keycode)));
    }
    // One byte more than the text for the NUL xkb writes, trimmed off after the second call.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    xkb_state_key_get_utf8(&state, keycode, text.data(), text.size());
    text.resize(static_cast<std::size_t>(length));
    return text;
}

char32_t CharacterOfKey(xkb_state& state, xkb_keycode_t keycode) {
    // Keysyms with no Unicode character give 0, so a key that types nothing reaches
    // AssignVirtualKeys as 0.
    return xkb_keysym_to_utf32(TypedKeysym(xkb_state_key_get_one_sym(&state, keycode)));
}

std::string ShellValue(std::string_view value) {
    // Strips only one pair of matching outer quotes, with no escapes: "de" becomes de, while "de'
    // stays as it is.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return std::string(quoted ? value.substr(1, value.size() - 2) : value);
}

std::string_view Trimmed(std::string_view text) {
    // Carriage returns count as blanks, so files with CRLF line ends parse; an all-blank line
    // gives an empty view.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<KeymapNames> ReadKeyboardConfiguration(const std::filesystem::path& file) {
    std::ifstream in(file);
    // An unreadable file gives nothing, as a file that names no layout does, and the caller moves
    // on.
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseKeyboardConfiguration(text.str());
}

}  // namespace

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::FromKeymap(xkb_keymap& keymap, std::uint32_t layoutIndex) {
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(&keymap, XKB_MOD_NAME_SHIFT);
    // A keymap without Shift gives mask 0, and then the shifted state types the same as the plain
    // one.
    const xkb_mod_mask_t shiftMask = shiftIndex == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << shiftIndex;
    const State plain = StateWith(keymap, 0, layoutIndex);
    const State shifted = StateWith(keymap, shiftMask, layoutIndex);
    if (!plain || !shifted) {
        return nullptr;
    }

    const auto positions = KeyPositions();
    std::vector<CharacterKey> characterKeys;
    for (const KeyPosition& position : positions) {
        if (position.role == KeyRole::Character) {
            const xkb_keycode_t keycode = position.evdevCode + kXkbKeycodeOffset;
            characterKeys.push_back({CharacterOfKey(*plain, keycode), CharacterOfKey(*shifted, keycode),
                                     position.virtualKey});
        }
    }
    // Must return one virtual key per character key, in order: the second pass consumes them by
    // position.
    const std::vector<std::uint32_t> characterVirtualKeys = AssignVirtualKeys(characterKeys);

    std::vector<Key> keys;
    auto nextCharacterKey = characterVirtualKeys.begin();
    for (const KeyPosition& position : positions) {
        const std::uint32_t virtualKey =
            position.role == KeyRole::Character ? *nextCharacterKey++ : position.virtualKey;
        // Positions left with virtual key 0 are dropped, so no lookup ever finds them.
        if (virtualKey != 0) {
            keys.push_back({&position, virtualKey, CharactersOfKey(*plain, position.evdevCode + kXkbKeycodeOffset)});
        }
    }
    // When no real modifier makes keypad 1 type its digit, numLock stays 0 and key events never
    // give keypad digits.
    const ModifierMasks modifiers{shiftMask, NumLockModifiers(keymap, shiftMask, layoutIndex)};
    return std::unique_ptr<XkbKeyboardLayout>(new XkbKeyboardLayout(std::move(keys), modifiers));
}

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::FromNames(const KeymapNames& names, std::string& error) {
    const Context context = NewContext(error);
    if (!context) {
        return nullptr;
    }
    // Empty names become null, and xkb then uses its built-in default for that component.
    const auto orNull = [](const std::string& name) { return name.empty() ? nullptr : name.c_str(); };
    const xkb_rule_names ruleNames{orNull(names.rules), orNull(names.model), orNull(names.layout),
                                   orNull(names.variant), orNull(names.options)};
    const Keymap keymap(xkb_keymap_new_from_names(context.get(), &ruleNames, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        error = "no xkb keymap for layout \"" + names.layout + "\" variant \"" + names.variant + "\"";
        return nullptr;
    }
    // Names always use group 0, the first of a comma-separated layout list.
    auto layout = FromKeymap(*keymap, 0);
    if (!layout) {
        error = "cannot create an xkb state";
    }
    return layout;
}

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::FromDisplay(const std::string& display, std::string& error) {
    const Connection connection(xcb_connect(display.c_str(), nullptr));  // never null; may carry an error
    if (xcb_connection_has_error(connection.get()) != 0) {
        error = "cannot connect to the X display \"" + display + "\"";
        return nullptr;
    }
    if (xkb_x11_setup_xkb_extension(connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
        error = "the X display \"" + display + "\" has no XKB extension";
        return nullptr;
    }
    // -1 is the xkb-x11 failure value.
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection.get());
    if (device == -1) {
        error = "the X display \"" + display + "\" has no core keyboard";
        return nullptr;
    }
    const Context context = NewContext(error);
    if (!context) {
        return nullptr;
    }
    const Keymap keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection.get(), device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    // A state is only made from a keymap, so one null test covers both failures.
    const State state(keymap ? xkb_x11_state_new_from_device(keymap.get(), connection.get(), device) : nullptr);
    if (!state) {
        error = "cannot read the keymap of the X display \"" + display + "\"";
        return nullptr;
    }
    // The effective group is the layout currently active on the server, not only the first one the
    // keymap lists.
    auto layout = FromKeymap(*keymap, xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    if (!layout) {
        error = "cannot create an xkb state";
    }
    return layout;
}

const XkbKeyboardLayout::Key* XkbKeyboardLayout::FindVirtualKey(std::uint32_t virtualKey) const {
    // Many positions have alternate key 0; returning early keeps 0 from matching them.
    if (virtualKey == 0) {
        return nullptr;
    }
    const auto found = std::find_if(keys_.begin(), keys_.end(), [virtualKey](const Key& key) {
        // The alternate key lets a Num Lock digit find its keypad key; the first match in
        // KeyPositions order wins.
        return key.virtualKey == virtualKey || key.position->alternateVirtualKey == virtualKey;
    });
    return found == keys_.end() ? nullptr : &*found;
}

std::uint32_t XkbKeyboardLayout::ScanCodeOfVirtualKey(std::uint32_t virtualKey) const {
    const Key* key = FindVirtualKey(virtualKey);
    // Only the low byte goes out: scan code 0xE04B gives 0x4B.
    return key == nullptr ? 0 : key->position->scanCode & 0xFF;
}

const XkbKeyboardLayout::Key* XkbKeyboardLayout::FindScanCode(std::uint32_t scanCode) const {
    const auto found = std::find_if(keys_.begin(), keys_.end(),
                                    [scanCode](const Key& key) { return key.position->scanCode == scanCode; });
    return found == keys_.end() ? nullptr : &*found;
}

std::uint32_t XkbKeyboardLayout::VirtualKeyOf(const Key& key, bool numLockDigit) {
    // numLockDigit is ignored for every role but Keypad.
    return key.position->role == KeyRole::Keypad && numLockDigit ? key.position->alternateVirtualKey : key.virtualKey;
}

std::uint32_t XkbKeyboardLayout::VirtualKeyOfScanCode(std::uint32_t scanCode) const {
    const Key* key = FindScanCode(scanCode);
    return key == nullptr ? 0 : VirtualKeyOf(*key, false);
}

std::uint32_t XkbKeyboardLayout::NumLockVirtualKeyOfScanCode(std::uint32_t scanCode) const {
    const Key* key = FindScanCode(scanCode);
    return key == nullptr ? 0 : VirtualKeyOf(*key, true);
}

std::uint32_t XkbKeyboardLayout::VirtualKeyOfKeyEvent(std::uint32_t keycode, std::uint32_t modifiers) const {
    const auto found = std::find_if(keys_.begin(), keys_.end(), [keycode](const Key& key) {
        // X keycodes are evdev codes plus kXkbKeycodeOffset, so the stored evdev code is shifted
        // before comparing.
        return key.position->evdevCode + kXkbKeycodeOffset == keycode;
    });
    if (found == keys_.end()) {
        return 0;
    }
    // With numLock 0x10 and shift 0x01, modifiers 0x10 give the digit and 0x11 the navigation key.
    const bool numLockDigit = (modifiers & modifiers_.numLock) != 0 && (modifiers & modifiers_.shift) == 0;
    return VirtualKeyOf(*found, numLockDigit);
}

std::string XkbKeyboardLayout::CharactersOfVirtualKey(std::uint32_t virtualKey) const {
    const Key* key = FindVirtualKey(virtualKey);
    // The text is the one captured at build time, not a reading of the current keyboard state.
    return key == nullptr ? std::string() : key->characters;
}

std::optional<KeymapNames> ParseKeyboardConfiguration(std::string_view text) {
    KeymapNames names;
    std::string layout;
    // The file format has no rules entry, so rules keeps its default; layout is read into a local
    // so that the default "us" never counts as found.
    const std::array<std::pair<std::string_view, std::string*>, 4> fields{{
        {"XKBMODEL", &names.model},
        {"XKBLAYOUT", &layout},
        {"XKBVARIANT", &names.variant},
        {"XKBOPTIONS", &names.options},
    }};
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view entry = Trimmed(line);
        const auto equals = entry.find('=');
        // Skips blank lines, comments and lines without '='; a line with an "export" prefix has a
        // different name and is ignored.
        if (entry.empty() || entry.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = Trimmed(entry.substr(0, equals));
        for (const auto& [field, value] : fields) {
            // A later line overrides an earlier one with the same name; unknown names are ignored.
            if (name == field) {
                *value = ShellValue(Trimmed(entry.substr(equals + 1)));
            }
        }
    }
    // A missing or empty XKBLAYOUT gives nothing, leaving the fallback to the caller.
    if (layout.empty()) {
        return std::nullopt;
    }
    names.layout = std::move(layout);
    return names;
}

std::unique_ptr<KeyboardLayout> LoadActiveKeyboardLayout(const ActiveLayoutSources& sources) {
    std::string error;
    // Each source that fails overwrites error and is traced before the next one is tried.
    if (!sources.display.empty()) {
        if (auto layout = XkbKeyboardLayout::FromDisplay(sources.display, error)) {
            return layout;
        }
        Trace("keyboard layout: " + error);
    }
    if (const auto names = ReadKeyboardConfiguration(sources.keyboardConfiguration)) {
        if (auto layout = XkbKeyboardLayout::FromNames(*names, error)) {
            return layout;
        }
        Trace("keyboard layout: " + error);
    }
    // Default KeymapNames are rules evdev, model pc105, layout us, with no variant or options.
    auto layout = XkbKeyboardLayout::FromNames(KeymapNames{}, error);
    if (!layout) {
        Trace("keyboard layout: " + error);
    }
    return layout;
}

std::unique_ptr<KeyboardLayout> ActiveKeyboardLayout() {
    const char* display = std::getenv("DISPLAY");
    // An unset DISPLAY becomes an empty display, which skips the X server.
    return LoadActiveKeyboardLayout({display == nullptr ? "" : display, "/etc/default/keyboard"});
}

}  // namespace orvex::platform
