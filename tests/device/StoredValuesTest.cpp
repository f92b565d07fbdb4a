#include "device/model/StoredValues.h"

#include <gtest/gtest.h>

#include <limits>

#include "device/model/SettingsReports.h"

namespace orvex {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

TEST(StoredValues, StageDpiIsWhatTheReportEncodesForEveryValue) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {kLowest, 0}, {-1, 0}, {0, 0}, {1, 50}, {220, 12000}, {340, 24000}, {341, 24000}, {kHighest, 24000},
    };
    for (const auto& [units, dpi] : cases) {
        EXPECT_EQ(StageDpi(units), dpi) << units;
    }
}

TEST(StoredValues, ReportBytesTakeTheLowByteOfWideValues) {
    EXPECT_EQ(StageNumberByte(1), 2);
    EXPECT_EQ(StageNumberByte(kHighest), 0x00);
    EXPECT_EQ(StageNumberByte(kLowest), 0x01);
    EXPECT_EQ(LightingEffectByte(7), 0x70);
    EXPECT_EQ(LightingEffectByte(kHighest), 0xF0);
    EXPECT_EQ(LightingEffectByte(kLowest), 0x00);
    EXPECT_EQ(LightingSpeedByte(6), 3);
    EXPECT_EQ(LightingSpeedByte(kLowest), 0x09);
    EXPECT_EQ(LightingSpeedByte(kHighest), 0x0A);
}

TEST(StoredValues, ShownNumbersStayWithinRangeOfTheirType) {
    EXPECT_EQ(KeyDebounceMs(4), 8);
    EXPECT_EQ(KeyDebounceMs(kHighest), 510);
    EXPECT_EQ(KeyDebounceMs(kLowest), 0);
    EXPECT_EQ(OptionNumber(0), 1);
    EXPECT_EQ(OptionNumber(kHighest), 2147483648LL);
}

TEST(StoredValues, ReportsOfARecordWithExtremeValuesAreBuilt) {
    for (const std::int32_t value : {kLowest, -1, kHighest}) {
        ProfileRecord profile;
        ApplyDefaults(profile);
        profile.dpiValue.fill(value);
        profile.dpiStage = profile.lightMode = profile.breathSpeed = value;
        profile.keyDebounce = profile.liftOffDistance = profile.sleepTimer = value;
        const std::vector<Report> reports = FullApplyReports(profile);
        ASSERT_EQ(reports.size(), 5u);
        EXPECT_EQ(reports[1][24], StageNumberByte(value));
        EXPECT_EQ(reports[2][3], LightingEffectByte(value));
    }
}

}  // namespace
}  // namespace orvex
