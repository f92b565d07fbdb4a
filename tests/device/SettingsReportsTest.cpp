/*
 * Tests the Build functions that turn a ProfileRecord into the byte reports sent to the mouse: the
 * full resend, DPI, lighting, polling rate and button reports, and one macro report per macro
 * button. FullApplyReports puts them in the order of a full apply. Reports built from the factory
 * profile are compared whole against HexBytes strings, and then single bytes are checked after
 * targeted edits. PairsOf checks the layout every macro report must keep, so each macro test also
 * covers the zero tail and the checksum.
 */
#include "device/model/SettingsReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "support/Hex.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

using test::AssignMacro;
using test::DefaultProfile;
using test::HexBytes;

// Pairs of a macro report as written, checked against its pair count and checksum.
std::vector<std::pair<std::uint8_t, std::uint8_t>> PairsOf(const Report& report) {
    // Layout checked here: the pair count at byte 28, the pairs from byte 29, zeros after the last
    // pair up to byte 128, and then a two-byte checksum.
    EXPECT_EQ(report.size(), kMacroReportLength);
    EXPECT_LE(report[28], kMacroReportMaxPairs);
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
    // At most kMacroReportMaxPairs pairs are read; 50 pairs fill bytes 29 to 128 exactly.
    for (std::size_t i = 0; i < report[28]; ++i) {
        pairs.emplace_back(report[29 + 2 * i], report[30 + 2 * i]);
    }
    for (std::size_t i = 29 + 2 * pairs.size(); i < 129; ++i) {
        EXPECT_EQ(report[i], 0) << "byte " << i << " past the last pair";
    }
    // The checksum is the plain sum of bytes 3 to 128, with its high byte at 129 and its low byte
    // at 130.
    unsigned sum = 0;
    for (std::size_t i = 3; i < 129; ++i) {
        sum += report[i];
    }
    EXPECT_EQ(report[129], (sum >> 8) & 0xFF);
    EXPECT_EQ(report[130], sum & 0xFF);
    return pairs;
}

TEST(DpiCodeTable, TellingRows) {
    const std::pair<int, int> rows[] = {{0, 0},     {1, 1},     {6, 6},     {7, 8},     {16, 18},
                                        {17, 19},   {32, 37},   {48, 56},   {96, 112},  {100, 117},
                                        {101, 118}, {128, 150}, {200, 235}, {201, 118}, {220, 141}};
    for (const auto& [index, code] : rows) {
        EXPECT_EQ(DpiCodeTable[static_cast<std::size_t>(index)], code) << index;
    }
}

// Factory output byte for byte; any change to encoding, order or checksum shows up here.
TEST(SettingsReports, DefaultProfileComesOutByteForByte) {
    const auto profile = DefaultProfile();
    EXPECT_EQ(BuildFullResendReport(), HexBytes("0C 0A 01 FE 01 FE 00 00 00 00"));
    EXPECT_EQ(BuildDpiReport(*profile),
              HexBytes("04 38 01 00 00 3F 00 00 12 25 38 70 96 8D 00 00 00 00 00 00 00 01 00 00 02 FF 00 00 00 FF 00 "
                       "00 00 FF FF 00 FF FF FF 00 00 FF FF FF FF FF FF FF FF 01 11 36 00 00 00 00"));
    EXPECT_EQ(BuildLightingReport(*profile), HexBytes("05 0F 01 70 03 A8 00 00 FF 01 04 02 1F 00 00"));
    EXPECT_EQ(BuildPollingRateReport(*profile), HexBytes("06 09 01 01 FE 00 00 00 00"));
    EXPECT_EQ(BuildButtonReport(*profile),
              HexBytes("08 3B 01 02 00 00 03 00 00 04 00 00 08 00 00 0E 00 00 0F 00 00 06 00 00 05 00 00 10 00 09 "
                       "01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 0A 00 00 09 00 00 00 6C"));
}

TEST(SettingsReports, MacroExample) {
    auto profile = DefaultProfile();
    // AssignMacro's button number 5 fills buttons[4], and byte 2 of the report carries that 5; the
    // 1500 ms delay needs an extra pair, so two events give three pairs.
    AssignMacro(*profile, 5, {{0x04, 1, 20}, {0x04, 2, 1500}});
    const Report report = BuildMacroReport(*profile, 5);
    EXPECT_EQ(Report(report.begin(), report.begin() + 8), HexBytes("09 83 05 00 00 00 00 01"));
    using P = std::pair<std::uint8_t, std::uint8_t>;
    EXPECT_EQ(PairsOf(report), (std::vector<P>{{0x03, 0x04}, {0x8B, 0x04}, {0x07, 0x03}}));
    EXPECT_EQ(report[129], 0x00);
    // Worked checksum: bytes 3 to 7 add up to 1, the pair count adds 3, and the pairs add 0x03 +
    // 0x04 + 0x8B + 0x04 + 0x07 + 0x03 = 0xA0, so the sum is 0xA4, sent as 00 A4.
    EXPECT_EQ(report[130], 0xA4);
}

TEST(SettingsReports, MacroDelayBoundaries) {
    using P = std::pair<std::uint8_t, std::uint8_t>;
    const struct {
        MacroEvent event;
        std::vector<P> pairs;
    } cases[] = {
        {{0x05, 1, 1270}, {{0x7F, 0x05}}},
        {{0x05, 1, 1271}, {{0x07 | 0x01, 0x05}, {0x06, 0x03}}},
        {{0x05, 1, 0}, {{0x01, 0x05}}},          // no pause counts as 1 ms
        {{0x05, 2, 14}, {{0x81, 0x05}}},         // 1.4 tenths rounds down, release flag
        {{0x05, 0, 15}, {{0x83, 0x05}}},         // action 0 is a release; 1.5 rounds up
        {{0x05, 1, 1400}, {{0x01, 0x05}, {0x07, 0x03}}},  // whole 200 ms steps leave 1 ms
        {{0x05, 1, 65535}, {{0x0F, 0x05}, {0x47, 0x03}}}, // 327 steps, low byte 0x47
    };
    // Each row puts one event on button 1; delays past one pair's limit add a second pair whose
    // second byte is 0x03.
    for (const auto& c : cases) {
        auto profile = DefaultProfile();
        AssignMacro(*profile, 1, {c.event});
        EXPECT_EQ(PairsOf(BuildMacroReport(*profile, 1)), c.pairs) << "delay " << c.event.delay;
    }
}

TEST(SettingsReports, MacroHeaderFields) {
    auto profile = DefaultProfile();
    AssignMacro(*profile, 18, {{0x04, 1, 10}});
    ButtonSlot& slot = profile->buttons[17];
    slot.macroRepeatMode = 2;
    slot.macroExtra = 0x1234;
    slot.macroLoopCount = 256;  // low byte 0 is sent as 1
    Report report = BuildMacroReport(*profile, 18);
    // Byte 3 is the repeat mode, bytes 4 to 6 each repeat the low byte 0x34 of macroExtra, and
    // byte 7 is the loop count's low byte, with 0 sent as 1, so 256 goes out as 01 and 255 as FF.
    EXPECT_EQ(Report(report.begin(), report.begin() + 8), HexBytes("09 83 12 02 34 34 34 01"));
    slot.macroLoopCount = 255;
    report = BuildMacroReport(*profile, 18);
    EXPECT_EQ(report[7], 0xFF);
}

TEST(SettingsReports, OnlyTenExtensionPairsPerReport) {
    auto profile = DefaultProfile();
    ButtonSlot& slot = profile->buttons[0];
    slot.assignment = kKindMacro;
    slot.macroEventCount = 12;
    // All 46 events are filled, but only the first 12 count; each 2000 ms delay asks for an extra
    // pair.
    slot.macroEvents.fill({0x04, 1, 2000});
    const auto pairs = PairsOf(BuildMacroReport(*profile, 1));
    // 22 pairs means 12 key pairs plus 10 extra pairs: the last two events lose theirs, so a
    // report carries at most ten extra pairs.
    ASSERT_EQ(pairs.size(), 22u);
    EXPECT_EQ(pairs[19], (std::pair<std::uint8_t, std::uint8_t>{0x0A, 0x03}));  // tenth extension
    EXPECT_EQ(pairs[20].second, 0x04);
    EXPECT_EQ(pairs[21].second, 0x04);
}

TEST(SettingsReports, MacroThatNeedsMoreThanFiftyPairsKeepsEveryEvent) {
    auto profile = DefaultProfile();
    ButtonSlot& slot = profile->buttons[0];
    slot.assignment = kKindMacro;
    slot.macroEventCount = 46;
    slot.macroEvents.fill({0x04, 2, 10});
    for (std::size_t i = 0; i < 10; ++i) {
        slot.macroEvents[36 + i].delay = 2000;  // ten long delays at the end: 56 pairs wanted
    }
    const auto pairs = PairsOf(BuildMacroReport(*profile, 1));
    // 46 key pairs plus 10 extra pairs would need 56, but only 50 fit, so extra pairs are dropped
    // rather than events, and all 46 key pairs survive, the final release included.
    ASSERT_EQ(pairs.size(), 50u);
    const auto keyPairs = std::count_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.second == 0x04; });
    EXPECT_EQ(keyPairs, 46);
    EXPECT_EQ(pairs.back().second, 0x04);  // the last release is there
}

TEST(SettingsReports, EventCountBeyondTheArrayIsClamped) {
    auto profile = DefaultProfile();
    ButtonSlot& slot = profile->buttons[0];
    slot.assignment = kKindMacro;
    slot.macroEventCount = 0xFFFF;
    // The count is clamped to the 46 entries of the event array, giving one pair per entry.
    EXPECT_EQ(PairsOf(BuildMacroReport(*profile, 1)).size(), 46u);
}

TEST(SettingsReports, StageValuesAcrossTheRanges) {
    const struct {
        std::int32_t value;
        std::uint8_t code;
        std::uint8_t flag;
        bool high;  // bit of bytes 6 and 7
    } cases[] = {
        {0, 0x00, 0, false},   {1, 0x01, 0, false},   {199, 0xEA, 0, false}, {200, 0xEB, 0, false},
        {201, 0x76, 1, false}, {202, 0x77, 1, false}, {219, 0x8B, 1, false}, {220, 0x8D, 1, false},
        {221, 0x8E, 0, true},  {222, 0x8F, 0, true},  {299, 0xEA, 0, true},  {300, 0xEB, 0, true},
        {301, 0xEB, 1, true},  {302, 0x76, 1, true},  {339, 0x8B, 1, true},  {340, 0x8D, 1, true},
        {5000, 141, 1, true},  // beyond the encoder's range: sent as its highest value
        {-7, 0x00, 0, false},  // negative: no stage
    };
    // The code for stage 3 is at byte 8 + 2 and its flag at byte 16 + 2; bit 2 of bytes 6 and 7
    // marks this stage as one above 220. 5000 goes out like 340, and a negative value goes out as
    // code 0.
    for (const auto& c : cases) {
        auto profile = DefaultProfile();
        profile->dpiValue[2] = c.value;
        const Report report = BuildDpiReport(*profile);
        EXPECT_EQ(report[8 + 2], c.code) << c.value;
        EXPECT_EQ(report[16 + 2], c.flag) << c.value;
        EXPECT_EQ((report[6] >> 2) & 1, c.high ? 1 : 0) << c.value;
        EXPECT_EQ(report[7], report[6]);
    }
}

TEST(SettingsReports, LightingNibblesAndEffectBrightness) {
    auto profile = DefaultProfile();
    profile->sleepTimer = 0xAB;
    profile->breathSpeed = 2;
    profile->brightness = 5;
    profile->lightMode = 1;
    Report report = BuildLightingReport(*profile);
    // Byte 3 carries the effect in its high nibble (1 gives 0x10); the sleep timer 0xAB is split,
    // with 0xA in byte 4's high nibble and 0xB in byte 5's.
    EXPECT_EQ(report[3], 0x10);
    EXPECT_EQ(report[4], 0xA7);
    EXPECT_EQ(report[5], 0xB5);
    profile->lightMode = 2;
    report = BuildLightingReport(*profile);
    // Byte 5's low nibble is the brightness 5 only for effect 1; effect 2 sends 8 there instead.
    EXPECT_EQ(report[5], 0xB8);
}

TEST(SettingsReports, OnlyEffectsOneAndNineCarryTheBrightness) {
    const std::string_view reports[16] = {
        "05 0F 01 00 03 A8 00 00 FF 01 04 01 AF 00 00", "05 0F 01 10 03 A5 00 00 FF 01 04 01 BC 00 00",
        "05 0F 01 20 03 A8 00 00 FF 01 04 01 CF 00 00", "05 0F 01 30 03 A8 00 00 FF 01 04 01 DF 00 00",
        "05 0F 01 40 03 A8 00 00 FF 01 04 01 EF 00 00", "05 0F 01 50 03 A8 00 00 FF 01 04 01 FF 00 00",
        "05 0F 01 60 03 A8 00 00 FF 01 04 02 0F 00 00", "05 0F 01 70 03 A8 00 00 FF 01 04 02 1F 00 00",
        "05 0F 01 80 03 A8 00 00 FF 01 04 02 2F 00 00", "05 0F 01 90 03 A5 00 00 FF 01 04 02 3C 00 00",
        "05 0F 01 A0 03 A8 00 00 FF 01 04 02 4F 00 00", "05 0F 01 B0 03 A8 00 00 FF 01 04 02 5F 00 00",
        "05 0F 01 C0 03 A8 00 00 FF 01 04 02 6F 00 00", "05 0F 01 D0 03 A8 00 00 FF 01 04 02 7F 00 00",
        "05 0F 01 E0 03 A8 00 00 FF 01 04 02 8F 00 00", "05 0F 01 F0 03 A8 00 00 FF 01 04 02 9F 00 00",
    };
    // The factory profile has brightness 0x0F, set to 5 here, so only effects 1 and 9 show A5 in
    // byte 5.
    for (int effect = 0; effect < 16; ++effect) {
        auto profile = DefaultProfile();
        profile->lightMode = effect;
        profile->brightness = 5;
        EXPECT_EQ(BuildLightingReport(*profile), HexBytes(reports[effect])) << "effect " << effect;
    }
}

TEST(SettingsReports, PollingRateCodes) {
    // Rates 0 to 3 map to codes 08, 04, 02 and 01, byte 4 is the bitwise complement of the code,
    // and out-of-range rates such as 9 or -1 fall back to 0x02.
    const std::pair<int, int> cases[] = {{0, 0x08}, {1, 0x04}, {2, 0x02}, {3, 0x01}, {9, 0x02}, {-1, 0x02}};
    for (const auto& [rate, code] : cases) {
        auto profile = DefaultProfile();
        profile->pollingRate = rate;
        const Report report = BuildPollingRateReport(*profile);
        EXPECT_EQ(report[3], code) << rate;
        EXPECT_EQ(report[4], static_cast<std::uint8_t>(~code)) << rate;
    }
}

TEST(SettingsReports, ButtonKinds) {
    auto profile = DefaultProfile();
    // The left click on buttons[8] keeps the report from restoring button 1, so button 1's
    // shortcut is sent as set.
    profile->buttons[8].assignment = kKindLeftClick;  // the left click button 1 gives up
    profile->buttons[0].assignment = kKindShortcut;
    profile->buttons[0].shortcutModifiers = 0x05;
    profile->buttons[0].shortcutKey = 0x04;
    profile->buttons[1].assignment = kKindMacro;
    profile->buttons[2].assignment = 57;  // not a known kind
    profile->buttons[3].assignment = 50;
    const Report report = BuildButtonReport(*profile);
    // The shortcut sends 11 followed by its modifiers and key, the macro kind sends 12 00 and its
    // button number, the unknown kind 57 sends 00 00 00, and kind 50 sends its fixed row.
    EXPECT_EQ(Report(report.begin() + 3, report.begin() + 15), HexBytes("11 05 04 12 00 02 00 00 00 11 0A 16"));
}

// Every row of the button code table, by assignment kind; a kind without a row sends 00 00 00.
// The shortcut (16) and macro (17) kinds fill their last two bytes from the button.
TEST(SettingsReports, EveryAssignmentKindSendsTheBytesOfItsRow) {
    const std::map<int, std::string_view> rows = {
        {0, "01 00 00"},   {1, "02 00 00"},   {2, "03 00 00"},   {3, "04 00 00"},   {4, "06 00 00"},
        {5, "05 00 00"},   {6, "0D 00 00"},   {7, "0E 00 00"},   {8, "0F 00 00"},   {9, "07 00 00"},
        {10, "08 00 00"},  {11, "09 00 00"},  {12, "0A 00 00"},  {13, "0B 00 00"},  {14, "0C 00 00"},
        {16, "11 00 00"},  {19, "13 00 00"},  {21, "2B 00 00"},  {22, "10 00 09"},  {23, "29 00 03"},
        {32, "11 01 1B"},  {33, "11 01 06"},  {34, "11 01 19"},  {35, "11 01 12"},  {36, "11 01 16"},
        {37, "11 01 09"},  {38, "11 01 1C"},  {39, "11 01 1D"},  {40, "11 01 04"},  {41, "11 01 13"},
        {42, "11 04 3D"},  {43, "11 04 2B"},  {44, "11 08 07"},  {45, "11 08 15"},  {46, "11 08 0F"},
        {47, "11 01 11"},  {48, "11 01 2E"},  {49, "11 01 2D"},  {50, "11 0A 16"},  {54, "34 00 00"},
        {55, "35 00 00"},  {56, "36 00 00"},  {64, "15 00 00"},  {65, "18 00 00"},  {66, "19 00 00"},
        {67, "16 00 00"},  {68, "17 00 00"},  {69, "1B 00 00"},  {70, "1C 00 00"},  {71, "1A 00 00"},
        {80, "25 00 00"},  {81, "11 03 12"},  {82, "20 00 00"},  {83, "21 00 00"},  {84, "22 00 00"},
        {85, "24 00 00"},  {86, "26 00 00"},  {87, "1E 00 00"},  {88, "1D 00 00"},  {89, "23 00 00"},
        {112, "28 00 00"}, {115, "14 00 00"}, {121, "3C 00 00"},
    };
    // 63 rows plus the macro kind make 64 kinds that have a row; every other kind must send zeros.
    ASSERT_EQ(rows.size() + 1, 64u) << "the macro kind's row is checked by ButtonKinds";
    for (int kind = 0; kind < 256; ++kind) {
        if (kind == kKindMacro) {
            continue;
        }
        auto profile = DefaultProfile();
        // With a left click on button 2, a kind placed on entry 0 is sent as set and does not
        // trigger the factory left click on button 1.
        profile->buttons[1].assignment = kKindLeftClick;  // a left click while button 1 takes other kinds
        // The taking of the remainder spreads the 256 kinds over the mouse's button entries; each
        // entry's three bytes start at byte 3 + 3 * entry.
        const std::size_t entry = static_cast<std::size_t>(kind) % kMouseButtonCount;
        profile->buttons[entry].assignment = static_cast<std::uint8_t>(kind);
        const Report report = BuildButtonReport(*profile);
        const auto first = report.begin() + static_cast<std::ptrdiff_t>(3 + 3 * entry);
        const auto row = rows.find(kind);
        EXPECT_EQ(Report(first, first + 3), HexBytes(row == rows.end() ? "00 00 00" : row->second)) << "kind " << kind;
    }
}

struct LeftClickCase {
    const char* name;
    std::function<void(ProfileRecord&)> edit;
    std::string_view report;
};

// Whatever the profile holds, the mouse is never sent buttons without a left click: button 1 then
// goes out with its factory left click. A left click on button 17 or 18 (the wheel's tilt) does
// not count.
TEST(SettingsReports, AButtonReportAlwaysCarriesALeftClick) {
    constexpr std::string_view kFactory =
        "08 3B 01 02 00 00 03 00 00 04 00 00 08 00 00 0E 00 00 0F 00 00 06 00 00 05 00 00 10 00 09 "
        "01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 0A 00 00 09 00 00 00 6C";
    const LeftClickCase cases[] = {
        {"button 1 off", [](ProfileRecord& p) { p.buttons[0].assignment = kKindButtonOff; }, kFactory},
        {"every button off", test::TurnEveryButtonOff,
         "08 3B 01 02 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 "
         "01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 00 13"},
        {"button 1 a key combination",
         [](ProfileRecord& p) {
             p.buttons[0].assignment = kKindShortcut;
             p.buttons[0].shortcutModifiers = kModifierCtrl;
             p.buttons[0].shortcutKey = 0x04;
         },
         kFactory},
        {"left click only on button 17",
         [](ProfileRecord& p) {
             p.buttons[0].assignment = kKindButtonOff;
             p.buttons[16].assignment = kKindLeftClick;
         },
         "08 3B 01 02 00 00 03 00 00 04 00 00 08 00 00 0E 00 00 0F 00 00 06 00 00 05 00 00 10 00 09 "
         "01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 02 00 00 09 00 00 00 64"},
        {"left click on button 2 instead",
         [](ProfileRecord& p) {
             p.buttons[0].assignment = kKindButtonOff;
             p.buttons[1].assignment = kKindLeftClick;
         },
         "08 3B 01 01 00 00 02 00 00 04 00 00 08 00 00 0E 00 00 0F 00 00 06 00 00 05 00 00 10 00 09 "
         "01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 0A 00 00 09 00 00 00 6A"},
    };
    for (const LeftClickCase& c : cases) {
        auto profile = DefaultProfile();
        c.edit(*profile);
        EXPECT_EQ(BuildButtonReport(*profile), HexBytes(c.report)) << c.name;
    }
}

// The checksums start at byte 3. In these reports byte 3 is not zero, so a checksum that
// starts one byte early or late comes out different.
TEST(SettingsReports, ChecksumsStartAtTheFirstPayloadByte) {
    auto profile = DefaultProfile();
    profile->angleSnap = 1;
    profile->dpiValue[2] = 250;
    profile->dpiStage = 4;
    profile->dpiColor[0] = 0x123456;
    EXPECT_EQ(BuildDpiReport(*profile),
              HexBytes("04 38 01 01 00 3F 04 04 12 25 B0 70 96 8D 00 00 00 00 00 00 00 01 00 00 05 56 34 12 00 FF 00 "
                       "00 00 FF FF 00 FF FF FF 00 00 FF FF FF FF FF FF FF FF 01 11 57 00 00 00 00"));

    AssignMacro(*profile, 2, {{0x2C, kActionPressed, 50}, {0x2C, kActionReleased, 3000}});
    ButtonSlot& slot = profile->buttons[1];
    slot.macroRepeatMode = 1;
    slot.macroLoopCount = 3;
    Report expected = HexBytes("09 83 02 01 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "03 05 2C 81 2C 0F 03");
    // Padding with zeros up to the full length, minus the two checksum bytes, gives the zero tail
    // after the pairs; the checksum 00 F7 follows.
    expected.resize(kMacroReportLength - 2);
    expected.push_back(0x00);
    expected.push_back(0xF7);
    EXPECT_EQ(BuildMacroReport(*profile, 2), expected);
}

TEST(SettingsReports, FullApplyOrder) {
    auto profile = DefaultProfile();
    AssignMacro(*profile, 7, {{0x04, 1, 10}});
    AssignMacro(*profile, 2, {{0x05, 1, 10}});
    // buttons[20] holds the macro kind but lies past the mouse's buttons, so it gets no macro
    // report.
    profile->buttons[20].assignment = kKindMacro;  // entries past the mouse's buttons are never sent
    const auto reports = FullApplyReports(*profile);
    ASSERT_EQ(reports.size(), 7u);
    // Full resend, DPI, lighting, polling rate and buttons come first, then one macro report per
    // macro button; byte 1 of every report equals its length.
    const std::uint8_t commands[] = {0x0C, 0x04, 0x05, 0x06, 0x08, 0x09, 0x09};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i][0], commands[i]);
        EXPECT_EQ(reports[i][1], reports[i].size());
    }
    // Macro reports follow button order, 2 then 7, not the order in which the macros were
    // assigned.
    EXPECT_EQ(reports[5][2], 2);
    EXPECT_EQ(reports[6][2], 7);
}

}  // namespace
}  // namespace orvex
