#include "platform/linux/XkbKeyboardLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/XkbLayouts.h"

namespace orvex::platform {
namespace {

using test::XkbLayout;

struct PositionCase {
    std::string layout;
    std::uint32_t scanCode;
    std::uint32_t virtualKey;
};

std::ostream& operator<<(std::ostream& out, const PositionCase& c) {
    return out << c.layout << " scan 0x" << std::hex << c.scanCode << " -> vk 0x" << c.virtualKey;
}

class VirtualKeyOfPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(VirtualKeyOfPosition, FollowsWhatTheLayoutTypesThere) {
    const PositionCase& c = GetParam();
    const KeyboardLayout& layout = XkbLayout(c.layout);
    EXPECT_EQ(layout.VirtualKeyOfScanCode(c.scanCode), c.virtualKey);
    if (c.virtualKey != 0) {
        EXPECT_EQ(layout.ScanCodeOfVirtualKey(c.virtualKey), c.scanCode & 0xFF);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, VirtualKeyOfPosition,
    ::testing::Values(
        // US: the virtual keys of the key caps.
        PositionCase{"us", 0x1E, 'A'}, PositionCase{"us", 0x0B, '0'}, PositionCase{"us", 0x1A, 0xDB},
        PositionCase{"us", 0x27, 0xBA}, PositionCase{"us", 0x29, 0xC0}, PositionCase{"us", 0x35, 0xBF},
        PositionCase{"us", 0x56, 0xE2},
        // Keys outside the character block are the same everywhere; E0 tells them apart.
        PositionCase{"us", 0x1D, 0xA2}, PositionCase{"us", 0xE01D, 0xA3}, PositionCase{"us", 0xE038, 0xA5},
        PositionCase{"us", 0xE04B, 0x25}, PositionCase{"us", 0xE01C, 0x0D}, PositionCase{"us", 0xE05B, 0x5B},
        PositionCase{"us", 0xE05D, 0x5D}, PositionCase{"us", 0xE035, 0x6F}, PositionCase{"us", 0xE11D, 0x13},
        PositionCase{"us", 0x57, 0x7A},
        // Positions without a key, or where the layout types nothing.
        PositionCase{"us", 0x54, 0}, PositionCase{"us", 0x73, 0}, PositionCase{"us", 0, 0},
        // French: letters move with their characters, digits are typed with Shift.
        PositionCase{"fr", 0x10, 'A'}, PositionCase{"fr", 0x1E, 'Q'}, PositionCase{"fr", 0x11, 'Z'},
        PositionCase{"fr", 0x2C, 'W'}, PositionCase{"fr", 0x27, 'M'}, PositionCase{"fr", 0x02, '1'},
        PositionCase{"fr", 0x0B, '0'}, PositionCase{"fr", 0x33, 0xBA}, PositionCase{"fr", 0x32, 0xBC},
        PositionCase{"fr", 0x1A, 0xDB},
        // German: Z and Y swap, the umlauts get the OEM keys of German Windows layouts.
        PositionCase{"de", 0x15, 'Z'}, PositionCase{"de", 0x2C, 'Y'}, PositionCase{"de", 0x1A, 0xBA},
        PositionCase{"de", 0x27, 0xC0}, PositionCase{"de", 0x28, 0xDE}, PositionCase{"de", 0x0C, 0xDB},
        PositionCase{"de", 0x1B, 0xBB}, PositionCase{"de", 0x35, 0xBD},
        // Russian types no Latin letter: its letter keys keep the US virtual keys.
        PositionCase{"ru", 0x10, 'Q'}, PositionCase{"ru", 0x1E, 'A'}, PositionCase{"ru", 0x33, 0xBC}));

// Every position leads to a virtual key that leads back to it: no two positions share one.
class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, EveryVirtualKeyLeadsBackToItsPosition) {
    const KeyboardLayout& layout = XkbLayout(GetParam());
    std::vector<std::uint32_t> scanCodes{0xE11D};
    for (std::uint32_t code = 0x01; code <= 0x7F; ++code) {
        scanCodes.push_back(code);
        scanCodes.push_back(0xE000 | code);
    }
    int keys = 0;
    for (const std::uint32_t scanCode : scanCodes) {
        const std::uint32_t virtualKey = layout.VirtualKeyOfScanCode(scanCode);
        if (virtualKey != 0) {
            ++keys;
            EXPECT_EQ(layout.ScanCodeOfVirtualKey(virtualKey), scanCode & 0xFF)
                << std::hex << "scan 0x" << scanCode << " vk 0x" << virtualKey;
        }
    }
    EXPECT_GE(keys, 100);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip, ::testing::Values("us", "fr", "de", "ru", "ch", "se", "es", "jp", "br"));

TEST(XkbKeyboardLayout, DvorakLettersFollowTheirCharacters) {
    const KeyboardLayout& dvorak = XkbLayout("us", "dvorak");
    EXPECT_EQ(dvorak.VirtualKeyOfScanCode(0x13), 'P');
    EXPECT_EQ(dvorak.VirtualKeyOfScanCode(0x10), 0xDE);  // '
    EXPECT_EQ(dvorak.VirtualKeyOfScanCode(0x2C), 0xBA);  // ;
    EXPECT_EQ(dvorak.ScanCodeOfVirtualKey('A'), 0x1Eu);
}

TEST(XkbKeyboardLayout, KeypadDigitsAndGenericModifiersFindTheirPositions) {
    const KeyboardLayout& us = XkbLayout("us");
    EXPECT_EQ(us.VirtualKeyOfScanCode(0x47), 0x24u);  // Home until Num Lock, as on Windows
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0x67), 0x47u);  // keypad 7
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0x6E), 0x53u);  // keypad decimal
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0x10), 0x2Au);  // Shift
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0x11), 0x1Du);  // Ctrl
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0x12), 0x38u);  // Alt
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0x24), 0x47u);  // Home: the make code without its E0
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0xDF), 0u);     // no US key gives OEM key 8
    EXPECT_EQ(us.ScanCodeOfVirtualKey(0), 0u);
}

struct KeyEventCase {
    std::string layout;
    std::uint32_t keycode;  // X key number: Linux key code + 8
    std::uint32_t modifiers;
    std::uint32_t virtualKey;
};

std::ostream& operator<<(std::ostream& out, const KeyEventCase& c) {
    return out << c.layout << " keycode " << c.keycode << " modifiers 0x" << std::hex << c.modifiers << " -> vk 0x"
               << c.virtualKey;
}

class VirtualKeyOfKeyEvent : public ::testing::TestWithParam<KeyEventCase> {};

TEST_P(VirtualKeyOfKeyEvent, NamesThePhysicalKeyInTheLayout) {
    const KeyEventCase& c = GetParam();
    EXPECT_EQ(XkbLayout(c.layout).VirtualKeyOfKeyEvent(c.keycode, c.modifiers), c.virtualKey);
}

// The real modifiers of an X event: Shift is bit 0, Num Lock sits on Mod2 in these keymaps.
constexpr std::uint32_t kShift = 0x01;
constexpr std::uint32_t kNumLock = 0x10;

INSTANTIATE_TEST_SUITE_P(
    Layouts, VirtualKeyOfKeyEvent,
    ::testing::Values(
        // Letters by what the layout types on the key, whatever modifier is held.
        KeyEventCase{"us", 38, 0, 'A'}, KeyEventCase{"us", 38, kShift, 'A'}, KeyEventCase{"fr", 38, 0, 'Q'},
        KeyEventCase{"fr", 24, 0, 'A'}, KeyEventCase{"de", 29, 0, 'Z'}, KeyEventCase{"us", 19, 0, '0'},
        // Left and right modifiers stay apart.
        KeyEventCase{"us", 50, 0, 0xA0}, KeyEventCase{"us", 62, kShift, 0xA1}, KeyEventCase{"us", 37, 0, 0xA2},
        KeyEventCase{"us", 105, 0, 0xA3}, KeyEventCase{"us", 64, 0, 0xA4}, KeyEventCase{"us", 108, 0, 0xA5},
        KeyEventCase{"us", 133, 0, 0x5B}, KeyEventCase{"us", 134, 0, 0x5C},
        // Keypad keys are digits only while Num Lock is on and Shift is not held.
        KeyEventCase{"us", 79, 0, 0x24}, KeyEventCase{"us", 79, kNumLock, 0x67},
        KeyEventCase{"us", 79, kNumLock | kShift, 0x24}, KeyEventCase{"us", 91, kNumLock, 0x6E},
        KeyEventCase{"fr", 90, kNumLock, 0x60}, KeyEventCase{"us", 63, kNumLock, 0x6A},
        // Keys that share a virtual key with another keep it; E0 keys are their own.
        KeyEventCase{"us", 104, 0, 0x0D}, KeyEventCase{"us", 110, kNumLock, 0x24},
        // Key numbers without a key the system knows.
        KeyEventCase{"us", 0, 0, 0}, KeyEventCase{"us", 7, 0, 0}, KeyEventCase{"us", 255, 0, 0}));

struct CharactersCase {
    std::string layout;
    std::uint32_t scanCode;
    std::string characters;
};

class CharactersOfKey : public ::testing::TestWithParam<CharactersCase> {};

TEST_P(CharactersOfKey, AreWhatTheKeyTypesAlone) {
    const CharactersCase& c = GetParam();
    const KeyboardLayout& layout = XkbLayout(c.layout);
    const std::uint32_t virtualKey = layout.VirtualKeyOfScanCode(c.scanCode);
    ASSERT_NE(virtualKey, 0u);
    EXPECT_EQ(layout.CharactersOfVirtualKey(virtualKey), c.characters);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CharactersOfKey,
    ::testing::Values(CharactersCase{"us", 0x1E, "a"}, CharactersCase{"us", 0x1A, "["}, CharactersCase{"us", 0x39, " "},
                      CharactersCase{"fr", 0x10, "a"}, CharactersCase{"fr", 0x02, "&"}, CharactersCase{"fr", 0x28, "ù"},
                      CharactersCase{"de", 0x1A, "ü"}, CharactersCase{"de", 0x0C, "ß"},
                      CharactersCase{"ru", 0x10, "й"},
                      // Dead keys type nothing alone; they are named by their spacing accent.
                      CharactersCase{"de", 0x29, "^"}, CharactersCase{"de", 0x0D, "´"},
                      CharactersCase{"fr", 0x1A, "^"}));

TEST(XkbKeyboardLayout, VirtualKeysWithoutAPositionTypeNothing) {
    const KeyboardLayout& us = XkbLayout("us");
    EXPECT_EQ(us.CharactersOfVirtualKey(0), "");
    EXPECT_EQ(us.CharactersOfVirtualKey(0x07), "");
    EXPECT_EQ(us.CharactersOfVirtualKey(0xDF), "");
}

TEST(XkbKeyboardLayout, UnknownLayoutIsAnError) {
    KeymapNames names;
    names.layout = "no-such-layout";
    std::string error;
    EXPECT_EQ(XkbKeyboardLayout::FromNames(names, error), nullptr);
    EXPECT_NE(error.find("no-such-layout"), std::string::npos) << error;
}

struct ConfigurationCase {
    std::string text;
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;
};

TEST(ParseKeyboardConfiguration, ReadsTheShellAssignments) {
    const ConfigurationCase cases[] = {
        {"# KEYBOARD CONFIGURATION FILE\n\nXKBMODEL=\"pc104\"\nXKBLAYOUT=\"de\"\nXKBVARIANT=\"nodeadkeys\"\n"
         "XKBOPTIONS=\"ctrl:nocaps\"\n\nBACKSPACE=\"guess\"\n",
         "pc104", "de", "nodeadkeys", "ctrl:nocaps"},
        {"XKBLAYOUT=fr\n", "pc105", "fr", "", ""},
        {"  XKBLAYOUT = 'de,us'  \r\nXKBVARIANT=','\r\n", "pc105", "de,us", ",", ""},
        {"#XKBLAYOUT=\"ru\"\nXKBLAYOUT=\"se\"\n", "pc105", "se", "", ""},
    };
    for (const ConfigurationCase& c : cases) {
        const auto names = ParseKeyboardConfiguration(c.text);
        ASSERT_TRUE(names.has_value()) << c.text;
        EXPECT_EQ(names->rules, "evdev");
        EXPECT_EQ(names->model, c.model) << c.text;
        EXPECT_EQ(names->layout, c.layout) << c.text;
        EXPECT_EQ(names->variant, c.variant) << c.text;
        EXPECT_EQ(names->options, c.options) << c.text;
    }
}

TEST(ParseKeyboardConfiguration, NoLayoutNamedIsNothing) {
    for (const char* text : {"", "XKBMODEL=\"pc105\"\n", "XKBLAYOUT=\"\"\n", "# XKBLAYOUT=\"de\"\n"}) {
        EXPECT_FALSE(ParseKeyboardConfiguration(text).has_value()) << text;
    }
}

class ActiveLayout : public ::testing::Test {
protected:
    std::filesystem::path Configuration(const std::string& text) {
        const auto file = dir_ / "keyboard";
        std::ofstream(file) << text;
        return file;
    }

    // The German and US layouts differ at scan code 0x15: 'Z' and 'Y'.
    static std::uint32_t KeyAt0x15(const std::unique_ptr<KeyboardLayout>& layout) {
        return layout ? layout->VirtualKeyOfScanCode(0x15) : 0;
    }

    test::TempDir dir_;
};

TEST_F(ActiveLayout, WithoutADisplayTheSystemConfigurationDecides) {
    EXPECT_EQ(KeyAt0x15(LoadActiveKeyboardLayout({"", Configuration("XKBLAYOUT=\"de\"\n")})), 'Z');
}

TEST_F(ActiveLayout, AnUnreachableDisplayFallsBackToTheConfiguration) {
    // No X server listens on this display number, so the connection fails at once.
    EXPECT_EQ(KeyAt0x15(LoadActiveKeyboardLayout({":4093", Configuration("XKBLAYOUT=de\n")})), 'Z');
}

TEST_F(ActiveLayout, WithoutAUsableConfigurationTheLayoutIsUs) {
    EXPECT_EQ(KeyAt0x15(LoadActiveKeyboardLayout({"", dir_ / "missing"})), 'Y');
    EXPECT_EQ(KeyAt0x15(LoadActiveKeyboardLayout({"", Configuration("XKBLAYOUT=\"no-such-layout\"\n")})), 'Y');
    EXPECT_EQ(KeyAt0x15(LoadActiveKeyboardLayout({"", Configuration("XKBMODEL=pc105\n")})), 'Y');
}

}  // namespace
}  // namespace orvex::platform
