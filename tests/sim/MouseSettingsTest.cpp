/*
 * Tests MouseSettings, the simulated mouse's reading of the protocol. ApplyReport decodes one
 * report into the held settings and returns a ReportError, leaving the settings untouched when it
 * refuses. FactorySettings is the starting state, and SettingsOfProfile is what a profile should
 * leave behind. DescribeDifferences turns any mismatch into readable lines. Together they check
 * the program's report encoder against an independent decoder.
 */
#include "sim/MouseSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SimSupport.h"
#include "device/model/SettingsReports.h"
#include "sim/ExpectedSettings.h"

namespace orvex::sim {
namespace {

using test::CustomProfile;
using test::DefaultProfile;

TEST(MouseSettings, FactorySettingsAreTheDefaultReportsReadBack) {
    const MouseSettings factory = FactorySettings();
    // Six low bits are set, matching the six nonzero sensor codes that follow.
    EXPECT_EQ(factory.dpi.enabledStages, 0x3F);
    EXPECT_EQ(factory.dpi.sensorCode, (std::array<std::uint8_t, 8>{0x12, 0x25, 0x38, 0x70, 0x96, 0x8D, 0, 0}));
    EXPECT_EQ(factory.dpi.rangeFlag, (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(factory.dpi.currentStage, 2);
    EXPECT_EQ(factory.dpi.colour[0], (ColourBytes{0xFF, 0, 0}));
    EXPECT_EQ(factory.dpi.colour[4], (ColourBytes{0xFF, 0xFF, 0}));
    EXPECT_EQ(factory.lighting.effect, 7);
    EXPECT_EQ(factory.lighting.sleepTimer, 10);
    EXPECT_EQ(factory.lighting.speedCode, 3);
    EXPECT_EQ(factory.lighting.brightness, 8);
    EXPECT_EQ(factory.lighting.colour, (ColourBytes{0, 0, 0xFF}));
    EXPECT_EQ(factory.lighting.lightOffTimer, 1);
    EXPECT_EQ(factory.lighting.keyDebounce, 4);
    EXPECT_EQ(factory.pollingCode, 1);
    EXPECT_EQ(factory.buttons[0], (ButtonCode{0x02, 0, 0}));
    EXPECT_EQ(factory.buttons[8], (ButtonCode{0x10, 0x00, 0x09}));
    // Macros are kept by button number minus one, so this slot belongs to button 5.
    EXPECT_FALSE(factory.macros[4].has_value());
}

TEST(MouseSettings, MacroReportIsKeptUnderItsButton) {
    auto profile = DefaultProfile();
    test::AssignMacro(*profile, 5, {{0x04, kActionPressed, 20}, {0x04, kActionReleased, 1500}});
    MouseSettings settings;
    // Applied to default-constructed settings, so the macro can only have come from this report.
    ASSERT_EQ(ApplyReport(settings, BuildMacroReport(*profile, 5)), ReportError::None);
    ASSERT_TRUE(settings.macros[4].has_value());
    EXPECT_EQ(settings.macros[4]->loopCount, 1);
    // The two events become three byte pairs, played once.
    const std::vector<std::array<std::uint8_t, 2>> pairs{{0x03, 0x04}, {0x8B, 0x04}, {0x07, 0x03}};
    EXPECT_EQ(settings.macros[4]->pairs, pairs);
}

// The program's encoder against the mouse's own reading of the protocol: profiles that between
// them use every assignment kind, every lighting effect, stage values across the sensor's ranges
// and long macros, sent in full, leave the mouse holding what it expects of each profile. Button
// 1 keeps its left click, which the encoder would otherwise give back to it; buttons 2 to 18 take
// the kinds in turn.
TEST(MouseSettings, EveryFullApplyReadsBackAsTheProfile) {
    // Values sit on both sides of 100, 200, 220 and 300, with 0 and 17 added. Each profile rotates
    // the list by its index, so every stage slot meets different values.
    const std::int32_t stageValues[] = {1, 6, 7, 100, 101, 199, 200, 201, 220, 221, 300, 301, 302, 340, 0, 17};
    // Button 1 keeps its click, so each profile hands out one assignment kind to every other
    // button.
    constexpr int kKindsEach = static_cast<int>(kMouseButtonCount) - 1;
    // first advances by kKindsEach, so consecutive profiles hand out consecutive assignment bytes.
    // Together they cover all 256, with the last profile wrapping through % 256.
    for (int first = 0; first < 256; first += kKindsEach) {
        auto profile = DefaultProfile();
        const int index = first / kKindsEach;
        for (std::size_t entry = 1; entry < kMouseButtonCount; ++entry) {
            profile->buttons[entry].assignment = static_cast<std::uint8_t>((first + static_cast<int>(entry) - 1) % 256);
            profile->buttons[entry].shortcutModifiers = 0x05;
            profile->buttons[entry].shortcutKey = static_cast<std::uint8_t>(entry + 4);
        }
        // The macro moves to a different button per profile. Its delay of 1271 is not a round
        // figure.
        test::AssignMacro(*profile, 2 + index % kKindsEach, {{0x04, kActionPressed, 1271}, {0x05, kActionReleased, 0}});
        // The modulo operations keep each field within its range (stage 0 to 7, polling 0 to 4,
        // speed 0 to 8), while lightMode takes the index itself, one effect per profile.
        profile->lightMode = index;
        profile->brightness = 3;
        profile->breathSpeed = index % 9;
        profile->sleepTimer = 0x5A + index;
        profile->pollingRate = index % 5;
        profile->dpiStage = index % 8;
        profile->angleSnap = index % 2;
        for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
            profile->dpiValue[stage] = stageValues[(static_cast<std::size_t>(index) + stage) % std::size(stageValues)];
        }

        // Starts from the factory state, as a real mouse receiving a full apply would.
        MouseSettings held = FactorySettings();
        for (const Report& report : FullApplyReports(*profile)) {
            // int{} prints the command byte as a number rather than as a character.
            ASSERT_EQ(ApplyReport(held, report), ReportError::None) << "profile " << index << ", report " << int{report[0]};
        }
        // Comparing against an empty vector makes a failure print every difference line.
        EXPECT_EQ(DescribeDifferences(held, SettingsOfProfile(*profile)), std::vector<std::string>{}) << "profile " << index;
    }
}

TEST(MouseSettings, ALongMacroReadsBackAsTheProfile) {
    auto profile = DefaultProfile();
    ButtonSlot& slot = profile->buttons[2];
    slot.assignment = kKindMacro;
    // All kMacroEventCapacity events are filled, but the count says 46. Delays alternate between
    // long ones on every third event (2000, 2111, 2222, …) and short multiples of 15.
    slot.macroEventCount = 46;
    for (std::size_t i = 0; i < kMacroEventCapacity; ++i) {
        slot.macroEvents[i] = {static_cast<std::uint8_t>(4 + i), i % 2 == 0 ? kActionPressed : kActionReleased,
                               static_cast<std::uint16_t>(i % 3 == 0 ? 2000 + 37 * i : 15 * i)};
    }
    MouseSettings held = FactorySettings();
    // Button 3's macro is kept in slot 2.
    ASSERT_EQ(ApplyReport(held, BuildMacroReport(*profile, 3)), ReportError::None);
    EXPECT_EQ(held.macros[2], SettingsOfProfile(*profile).macros[2]);
}

// One way to spoil a valid report, with the error ApplyReport must return for it.
struct BadReport {
    std::string name;
    std::function<void(Report&)> damage;
    ReportError error;
};

Report DpiReport() { return BuildDpiReport(*DefaultProfile()); }
Report MacroReport() {
    auto profile = DefaultProfile();
    test::AssignMacro(*profile, 5, {{0x04, kActionPressed, 20}});
    return BuildMacroReport(*profile, 5);
}

TEST(MouseSettings, RefusedReportsChangeNothing) {
    const std::vector<std::pair<Report, BadReport>> cases{
        {DpiReport(), {"checksum", [](Report& r) { r[51] ^= 1; }, ReportError::Checksum}},
        {DpiReport(), {"payload changed after the checksum", [](Report& r) { r[24] = 5; }, ReportError::Checksum}},
        {DpiReport(), {"cut short", [](Report& r) { r.resize(50); }, ReportError::Length}},
        {DpiReport(), {"length byte", [](Report& r) { r[1] = 0x37; }, ReportError::Length}},
        {DpiReport(), {"unknown command", [](Report& r) { r[0] = 0x07; }, ReportError::Command}},
        {DpiReport(), {"empty", [](Report& r) { r.clear(); }, ReportError::Length}},
        {BuildPollingRateReport(*DefaultProfile()), {"polling complement", [](Report& r) { r[4] = 0; }, ReportError::Checksum}},
        {BuildPollingRateReport(*DefaultProfile()),
         {"polling code", [](Report& r) { r[3] = 3; r[4] = 0xFC; }, ReportError::Content}},
        {BuildFullResendReport(), {"full resend bytes", [](Report& r) { r[9] = 1; }, ReportError::Content}},
        {MacroReport(), {"button 0", [](Report& r) { r[2] = 0; }, ReportError::Content}},
        {MacroReport(), {"button 19", [](Report& r) { r[2] = 19; }, ReportError::Content}},
        {MacroReport(), {"51 pairs",
                         [](Report& r) {
                             r[28] = 51;  // from 1, with the checksum kept right
                             r[130] = static_cast<std::uint8_t>(r[130] + 50);
                         },
                         ReportError::Content}},
    };
    // Binding by value gives each case its own copy, since the case list is const and damage edits
    // the report.
    for (auto [report, bad] : cases) {
        bad.damage(report);
        // Starts from factory settings each time, so a partly applied bad report would show up as
        // a difference.
        MouseSettings settings = FactorySettings();
        EXPECT_EQ(ApplyReport(settings, report), bad.error) << bad.name;
        EXPECT_TRUE(DescribeDifferences(settings, FactorySettings()).empty()) << bad.name;
        // A refused report must not count as a full resend either, nor leave a macro for button 5.
        EXPECT_EQ(settings.fullResends, 0) << bad.name;
        EXPECT_FALSE(settings.macros[4].has_value()) << bad.name;
    }
}

TEST(MouseSettings, DifferencesNameTheSettingAndBothValues) {
    auto profile = DefaultProfile();
    // A profile stage of 3 is shown as 4, while the held stage 2 is shown as it is. Colours appear
    // as six hex digits.
    profile->dpiStage = 3;
    profile->lightColor = 0x00FF00;
    EXPECT_EQ(DescribeDifferences(FactorySettings(), SettingsOfProfile(*profile)),
              (std::vector<std::string>{"current DPI stage: mouse 2, profile 4",
                                        "lighting colour: mouse 0000FF, profile 00FF00"}));
}

TEST(MouseSettings, MacrosCountOnlyForButtonsThatPlayThem) {
    const auto profile = CustomProfile();
    MouseSettings held = SettingsOfProfile(*profile);
    // Button 1 does not play a macro in this profile, so a macro held for it is ignored.
    held.macros[0] = MacroProgram{};  // a leftover macro of a button that no longer plays one
    EXPECT_TRUE(DescribeDifferences(held, SettingsOfProfile(*profile)).empty());

    held.macros[4].reset();
    // The profile's two macro events for button 5 count as 3 pairs, and a missing macro is shown
    // as none.
    EXPECT_EQ(DescribeDifferences(held, SettingsOfProfile(*profile)),
              std::vector<std::string>{"button 5 macro: mouse none, profile 3 pairs"});
}

}  // namespace
}  // namespace orvex::sim
