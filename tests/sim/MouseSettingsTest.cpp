#include "sim/MouseSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/model/SettingsReports.h"
#include "SimSupport.h"

namespace orvex::sim {
namespace {

using test::CustomProfile;
using test::DefaultProfile;

TEST(MouseSettings, FactorySettingsAreTheDefaultReportsReadBack) {
    const MouseSettings factory = FactorySettings();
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
    EXPECT_FALSE(factory.macros[4].has_value());
}

TEST(MouseSettings, MacroReportIsKeptUnderItsButton) {
    auto profile = DefaultProfile();
    test::AssignMacro(*profile, 5, {{0x04, kActionPressed, 20}, {0x04, kActionReleased, 1500}});
    MouseSettings settings;
    ASSERT_EQ(ApplyReport(settings, BuildMacroReport(*profile, 5)), ReportError::None);
    ASSERT_TRUE(settings.macros[4].has_value());
    EXPECT_EQ(settings.macros[4]->loopCount, 1);
    const std::vector<std::array<std::uint8_t, 2>> pairs{{0x03, 0x04}, {0x8B, 0x04}, {0x07, 0x03}};
    EXPECT_EQ(settings.macros[4]->pairs, pairs);
}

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
    for (auto [report, bad] : cases) {
        bad.damage(report);
        MouseSettings settings = FactorySettings();
        EXPECT_EQ(ApplyReport(settings, report), bad.error) << bad.name;
        EXPECT_TRUE(DescribeDifferences(settings, FactorySettings()).empty()) << bad.name;
        EXPECT_EQ(settings.fullResends, 0) << bad.name;
        EXPECT_FALSE(settings.macros[4].has_value()) << bad.name;
    }
}

TEST(MouseSettings, DifferencesNameTheSettingAndBothValues) {
    auto profile = DefaultProfile();
    profile->dpiStage = 3;
    profile->lightColor = 0x00FF00;
    EXPECT_EQ(DescribeDifferences(FactorySettings(), SettingsOfProfile(*profile)),
              (std::vector<std::string>{"current DPI stage: mouse 2, profile 4",
                                        "lighting colour: mouse 0000FF, profile 00FF00"}));
}

TEST(MouseSettings, MacrosCountOnlyForButtonsThatPlayThem) {
    const auto profile = CustomProfile();
    MouseSettings held = SettingsOfProfile(*profile);
    held.macros[0] = MacroProgram{};  // a leftover macro of a button that no longer plays one
    EXPECT_TRUE(DescribeDifferences(held, SettingsOfProfile(*profile)).empty());

    held.macros[4].reset();
    EXPECT_EQ(DescribeDifferences(held, SettingsOfProfile(*profile)),
              std::vector<std::string>{"button 5 macro: mouse none, profile 3 pairs"});
}

}  // namespace
}  // namespace orvex::sim
