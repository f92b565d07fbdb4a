#include "device/model/SettingsReports.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/Hex.h"

namespace orvex {
namespace {

using test::HexBytes;

std::unique_ptr<ProfileRecord> DefaultProfile() {
    auto record = std::make_unique<ProfileRecord>();
    ApplyDefaults(*record);
    return record;
}

void AssignMacro(ProfileRecord& profile, int buttonNumber, std::initializer_list<MacroEvent> events) {
    ButtonSlot& slot = profile.buttons[static_cast<std::size_t>(buttonNumber - 1)];
    slot.assignment = kKindMacro;
    slot.macroLoopCount = 1;
    std::copy(events.begin(), events.end(), slot.macroEvents.begin());
    slot.macroEventCount = static_cast<std::uint16_t>(events.size());
}

// Pairs of a macro report as written, checked against its pair count and checksum.
std::vector<std::pair<std::uint8_t, std::uint8_t>> PairsOf(const Report& report) {
    EXPECT_EQ(report.size(), kMacroReportLength);
    EXPECT_LE(report[28], kMacroReportMaxPairs);
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
    for (std::size_t i = 0; i < report[28]; ++i) {
        pairs.emplace_back(report[29 + 2 * i], report[30 + 2 * i]);
    }
    for (std::size_t i = 29 + 2 * pairs.size(); i < 129; ++i) {
        EXPECT_EQ(report[i], 0) << "byte " << i << " past the last pair";
    }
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
    AssignMacro(*profile, 5, {{0x04, 1, 20}, {0x04, 2, 1500}});
    const Report report = BuildMacroReport(*profile, 5);
    EXPECT_EQ(Report(report.begin(), report.begin() + 8), HexBytes("09 83 05 00 00 00 00 01"));
    using P = std::pair<std::uint8_t, std::uint8_t>;
    EXPECT_EQ(PairsOf(report), (std::vector<P>{{0x03, 0x04}, {0x8B, 0x04}, {0x07, 0x03}}));
    EXPECT_EQ(report[129], 0x00);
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
    slot.macroEvents.fill({0x04, 1, 2000});
    const auto pairs = PairsOf(BuildMacroReport(*profile, 1));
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
    EXPECT_EQ(PairsOf(BuildMacroReport(*profile, 1)).size(), 46u);
}

TEST(SettingsReports, StageValuesAcrossTheRanges) {
    const struct {
        std::int32_t value;
        std::uint8_t code;
        std::uint8_t flag;
        bool high;  // bit of bytes 6 and 7
    } cases[] = {
        {0, 0x00, 0, false},   {1, 0x01, 0, false},   {200, 235, 0, false}, {220, 0x8D, 1, false},
        {221, 0x8E, 0, true},  {300, 235, 0, true},   {301, 235, 1, true},  {340, 141, 1, true},
        {5000, 141, 1, true},  // beyond the encoder's range: sent as its highest value
        {-7, 0x00, 0, false},  // negative: no stage
    };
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
    EXPECT_EQ(report[3], 0x10);
    EXPECT_EQ(report[4], 0xA7);
    EXPECT_EQ(report[5], 0xB5);
    profile->lightMode = 2;
    report = BuildLightingReport(*profile);
    EXPECT_EQ(report[5], 0xB8);
}

TEST(SettingsReports, PollingRateCodes) {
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
    profile->buttons[0].assignment = kKindShortcut;
    profile->buttons[0].shortcutModifiers = 0x05;
    profile->buttons[0].shortcutKey = 0x04;
    profile->buttons[1].assignment = kKindMacro;
    profile->buttons[2].assignment = 57;  // not a known kind
    profile->buttons[3].assignment = 50;
    const Report report = BuildButtonReport(*profile);
    EXPECT_EQ(Report(report.begin() + 3, report.begin() + 15), HexBytes("11 05 04 12 00 02 00 00 00 11 0A 16"));
}

TEST(SettingsReports, FullApplyOrder) {
    auto profile = DefaultProfile();
    AssignMacro(*profile, 7, {{0x04, 1, 10}});
    AssignMacro(*profile, 2, {{0x05, 1, 10}});
    profile->buttons[20].assignment = kKindMacro;  // entries past the mouse's buttons are never sent
    const auto reports = FullApplyReports(*profile);
    ASSERT_EQ(reports.size(), 7u);
    const std::uint8_t commands[] = {0x0C, 0x04, 0x05, 0x06, 0x08, 0x09, 0x09};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i][0], commands[i]);
        EXPECT_EQ(reports[i][1], reports[i].size());
    }
    EXPECT_EQ(reports[5][2], 2);
    EXPECT_EQ(reports[6][2], 7);
}

}  // namespace
}  // namespace orvex
