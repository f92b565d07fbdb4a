#include "macros/KeyTranslation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "macros/KeyTable.h"
#include "platform/Trace.h"
#include "support/XkbLayouts.h"

namespace orvex::macros {
namespace {

using test::XkbLayout;

// A layout given position by position: a virtual key at a scan code and what it types.
class FakeLayout final : public platform::KeyboardLayout {
public:
    FakeLayout& Put(std::uint32_t virtualKey, std::uint32_t scanCode, std::string characters = "") {
        scanCodes_[virtualKey] = scanCode;
        virtualKeys_[scanCode] = virtualKey;
        characters_[virtualKey] = std::move(characters);
        return *this;
    }

    [[nodiscard]] std::uint32_t ScanCodeOfVirtualKey(std::uint32_t virtualKey) const override {
        return Find(scanCodes_, virtualKey, 0u);
    }
    [[nodiscard]] std::uint32_t VirtualKeyOfScanCode(std::uint32_t scanCode) const override {
        return Find(virtualKeys_, scanCode, 0u);
    }
    [[nodiscard]] std::uint32_t NumLockVirtualKeyOfScanCode(std::uint32_t scanCode) const override {
        return VirtualKeyOfScanCode(scanCode);
    }
    [[nodiscard]] std::string CharactersOfVirtualKey(std::uint32_t virtualKey) const override {
        return Find(characters_, virtualKey, std::string());
    }

private:
    template <typename Value>
    static Value Find(const std::map<std::uint32_t, Value>& map, std::uint32_t key, Value none) {
        const auto found = map.find(key);
        return found == map.end() ? none : found->second;
    }

    std::map<std::uint32_t, std::uint32_t> scanCodes_;
    std::map<std::uint32_t, std::uint32_t> virtualKeys_;
    std::map<std::uint32_t, std::string> characters_;
};

// Language texts that show which key was asked for, and remember every lookup.
class RecordingTexts {
public:
    TextLookup Lookup() {
        return [this](std::string_view key) {
            asked_.emplace_back(key);
            return "<" + std::string(key) + ">";
        };
    }
    [[nodiscard]] const std::vector<std::string>& Asked() const { return asked_; }

private:
    std::vector<std::string> asked_;
};

// The French arrangement of the keys the tests use: 'A' and 'Q' swap places.
FakeLayout FrenchLetters() {
    FakeLayout layout;
    layout.Put('A', 0x10, "a").Put('Q', 0x1E, "q").Put(0x0D, 0x1C, "\r").Put(0x14, 0x3A).Put(0xBA, 0x1A, "ü");
    return layout;
}

struct UsageCase {
    std::uint32_t virtualKey;
    bool found;
    std::uint8_t usage;
};

TEST(UsageFromVirtualKey, TranslatesByPositionOnlyTheCharacterAndFunctionKeys) {
    FakeLayout layout = FrenchLetters();
    layout.Put('C', 0x56);     // a position no row has
    layout.Put(0x7A, 0x58);    // F11 where F12 is: F-keys go by position too
    layout.Put(0x2C, 0x1E);    // Print Screen (usage 70) never goes by position
    layout.Put(0xA0, 0x10);    // nor do the modifiers
    const UsageCase cases[] = {
        {'A', true, 20},    // the key typing 'A' sits on the Q position
        {'Q', true, 4},
        {'B', true, 5},     // no position in the layout: the row's own usage
        {'C', true, 6},     // a position without a row: the row's own usage
        {0x7A, true, 69},
        {0x2C, true, 70},
        {0xA0, true, 225},
        {0x10, false, 0},   // generic Shift has no row
        {0x00, false, 0},
        {0x6C, true, 88},   // keypad separator
        {0xBF, true, 56},
        {0xDF, true, 56},   // OEM key 8 shares the / position's usage
        {0xF1, true, 241},
    };
    for (const UsageCase& c : cases) {
        const FoundUsage result = UsageFromVirtualKey(c.virtualKey, layout);
        EXPECT_EQ(result.found, c.found) << std::hex << "vk 0x" << c.virtualKey;
        EXPECT_EQ(result.usage, c.usage) << std::hex << "vk 0x" << c.virtualKey;
    }
}

class NameOfUsageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetTraceSink([this](std::string_view line) { traces_.emplace_back(line); });
    }
    void TearDown() override { platform::SetTraceSink(nullptr); }

    std::vector<std::string> traces_;
};

struct NameCase {
    std::uint8_t usage;
    std::string name;
    std::vector<std::string> asked;  // language keys looked up
};

TEST_F(NameOfUsageTest, NamesEveryKindOfCode) {
    const FakeLayout layout = FrenchLetters();
    const NameCase cases[] = {
        {4, "Q", {}},                           // the character on the A position, in upper case
        {20, "A", {}},
        {47, "Ü", {}},
        {40, "<key_Enter>", {"key_Enter"}},     // character block keys with a fixed name
        {57, "<key_Caplk>", {"key_Caplk"}},
        {5, "", {}},                            // a position without a key in this layout
        {50, "", {}},                           // no row
        {58, "<key_F1>", {"key_F1"}},
        {69, "<key_F12>", {"key_F12"}},
        {88, "<key_Num_Enter>", {"key_Num_Enter"}},
        {89, "<key_Num_1>", {"key_Num_1"}},
        {97, "<key_Num_9>", {"key_Num_9"}},
        {98, "<key_Num_0>", {"key_Num_0"}},
        {99, "<key_Num_.>", {"key_Num_."}},
        {100, "<key_\\>", {"key_\\"}},
        {103, "<>", {""}},                      // looked up under the empty key
        {136, "<Kana/Roma>", {"Kana/Roma"}},
        {221, "<`>", {"`"}},
        {231, "<key_RWin>", {"key_RWin"}},
        {241, "<L_Button>", {"L_Button"}},
        {245, "<Forward_Button>", {"Forward_Button"}},
        {0, "", {}},                            // unlisted codes: no name, no lookup
        {105, "", {}},
        {232, "", {}},
        {246, "", {}},
    };
    for (const NameCase& c : cases) {
        RecordingTexts texts;
        EXPECT_EQ(NameOfUsage(c.usage, layout, texts.Lookup()), c.name) << int{c.usage};
        EXPECT_EQ(texts.Asked(), c.asked) << int{c.usage};
    }
}

TEST_F(NameOfUsageTest, EveryCallEndsWithTheKeyTrace) {
    const FakeLayout layout = FrenchLetters();
    RecordingTexts texts;
    NameOfUsage(4, layout, texts.Lookup());
    NameOfUsage(232, layout, texts.Lookup());
    EXPECT_EQ(traces_, (std::vector<std::string>{"m_key = Q", "m_key = "}));
}

TEST(NameOfVirtualKey, FixedNamesBeforeCharacters) {
    const FakeLayout layout = FrenchLetters();
    const struct {
        std::uint32_t virtualKey;
        std::string name;
    } cases[] = {
        {0x6E, "<key_Num_.>"}, {0x60, "<key_Num_0>"}, {0x69, "<key_Num_9>"}, {0x70, "<key_F1>"},
        {0x2A, "<key_Print Scr>"}, {0x10, "<key_LShift>"}, {0xF0, "<key_Caplk>"}, {0x0D, "<key_Enter>"},
        {'A', "A"}, {0xBA, "Ü"}, {0x07, ""}, {0, ""},
    };
    for (const auto& c : cases) {
        RecordingTexts texts;
        EXPECT_EQ(NameOfVirtualKey(c.virtualKey, layout, texts.Lookup()), c.name) << std::hex << c.virtualKey;
    }
}

// Every key the system knows, with the usage it travels as, written out group by group; with a
// US layout each key sits on the position its row names, so it comes back as its own usage.
TEST(KeyTableWithUsLayout, EveryKnownKeyGivesItsUsage) {
    std::map<std::uint32_t, std::uint8_t> usages = {
        {0x30, 39},  {0x0D, 40},  {0x1B, 41},  {0x08, 42},  {0x09, 43},  {0x20, 44},  {0xBD, 45},
        {0xBB, 46},  {0xDB, 47},  {0xDD, 48},  {0xDC, 49},  {0xBA, 51},  {0xDE, 52},  {0xC0, 53},
        {0xBC, 54},  {0xBE, 55},  {0xBF, 56},  {0xDF, 56},  {0x14, 57},  {0x2C, 70},  {0x91, 71},
        {0x13, 72},  {0x2D, 73},  {0x24, 74},  {0x21, 75},  {0x2E, 76},  {0x23, 77},  {0x22, 78},
        {0x27, 79},  {0x25, 80},  {0x28, 81},  {0x26, 82},  {0x90, 83},  {0x6F, 84},  {0x6A, 85},
        {0x6D, 86},  {0x6B, 87},  {0x6C, 88},  {0x67, 95},  {0x66, 94},  {0x68, 96},  {0x69, 97},
        {0x60, 98},  {0x6E, 99},  {0x5D, 101}, {0xA2, 224}, {0xA0, 225}, {0xA4, 226}, {0x5B, 227},
        {0xA3, 228}, {0xA1, 229}, {0xA5, 230}, {0x5C, 231}, {0xF0, 240}, {0xF1, 241}, {0xF2, 242},
        {0xF3, 243}, {0xF4, 244}, {0xF7, 247}, {0xF8, 248},
    };
    const auto addRange = [&usages](std::uint32_t firstKey, std::uint32_t lastKey, std::uint8_t firstUsage) {
        for (std::uint32_t key = firstKey; key <= lastKey; ++key) {
            usages[key] = static_cast<std::uint8_t>(firstUsage + key - firstKey);
        }
    };
    addRange('A', 'Z', 4);
    addRange('1', '9', 30);
    addRange(0x70, 0x7B, 58);  // F1..F12
    addRange(0x61, 0x65, 89);  // keypad 1..5
    ASSERT_EQ(usages.size(), KeyTable.size());

    const platform::KeyboardLayout& us = XkbLayout("us");
    for (const auto& [virtualKey, usage] : usages) {
        const FoundUsage result = UsageFromVirtualKey(virtualKey, us);
        EXPECT_TRUE(result.found) << std::hex << "vk 0x" << virtualKey;
        EXPECT_EQ(result.usage, usage) << std::hex << "vk 0x" << virtualKey;
    }
}

TEST_F(NameOfUsageTest, UsLayoutNamesTheCharacterBlockByItsKeyCaps) {
    const platform::KeyboardLayout& us = XkbLayout("us");
    std::map<std::uint8_t, std::string> expected{
        {39, "0"}, {40, "<key_Enter>"}, {41, "<key_Esc>"}, {42, "<key_BackSpace>"}, {43, "<key_Tab>"}, {44, "<key_Space>"},
        {45, "-"}, {46, "="}, {47, "["}, {48, "]"}, {49, "\\"}, {51, ";"}, {52, "'"}, {53, "`"},
        {54, ","}, {55, "."}, {56, "/"}, {57, "<key_Caplk>"},
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        expected[static_cast<std::uint8_t>(4 + letter - 'A')] = std::string(1, letter);
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        expected[static_cast<std::uint8_t>(30 + digit - '1')] = std::string(1, digit);
    }
    for (const auto& [usage, name] : expected) {
        RecordingTexts texts;
        EXPECT_EQ(NameOfUsage(usage, us, texts.Lookup()), name) << int{usage};
    }
}

struct LayoutCase {
    std::string layout;
    std::uint32_t virtualKey;
    std::uint8_t usage;
    std::string name;  // NameOfUsage(usage) in that layout
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << c.layout << " vk 0x" << std::hex << c.virtualKey << std::dec << " usage " << int{c.usage};
}

class KeysOfLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(KeysOfLayout, RecordByPositionAndShowTheLayoutsCharacter) {
    const LayoutCase& c = GetParam();
    const platform::KeyboardLayout& layout = XkbLayout(c.layout);
    RecordingTexts texts;
    EXPECT_EQ(UsageFromVirtualKey(c.virtualKey, layout).usage, c.usage);
    EXPECT_EQ(NameOfUsage(c.usage, layout, texts.Lookup()), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeysOfLayout,
    ::testing::Values(LayoutCase{"us", 'A', 4, "A"},
                      LayoutCase{"fr", 'A', 20, "A"},   // 'A' is on the Q position
                      LayoutCase{"fr", 'Q', 4, "Q"},    // usage 4 shows the French key cap
                      LayoutCase{"fr", '1', 30, "&"},   // the top row types digits with Shift
                      LayoutCase{"fr", 0xBA, 54, ";"},  // ';' sits on the US ',' position
                      LayoutCase{"de", 'Z', 28, "Z"},
                      LayoutCase{"de", 'Y', 29, "Y"},
                      LayoutCase{"de", 0xBA, 47, "Ü"},  // the US '[' position
                      LayoutCase{"de", 0xDD, 53, "^"},  // a dead key shows its accent
                      LayoutCase{"ru", 'Q', 20, "Й"}));

}  // namespace
}  // namespace orvex::macros
