/*
 * Tests how slider units convert to DPI and how typed text becomes slider units. Up to unit 200
 * each unit is 50 DPI, so 16 gives 800; above that each unit adds 100, so 201 gives 10100 and 220
 * gives 12000.
 */
#include "device/model/DpiUnits.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(DpiUnits, SliderUnitsShowAsDpi) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 50}, {16, 800}, {200, 10000}, {201, 10100}, {220, 12000}};
    for (const auto& [units, dpi] : cases) {
        EXPECT_EQ(DpiFromSliderUnits(units), dpi) << units;
    }
}

TEST(DpiUnits, TypedTextSelectsTheUnitAtOrBelowIt) {
    // Text takes the unit at or below its leading number, clamped to 1..220: "10050" gives 200
    // because 201 is 10100, "800dpi" gives 16, and "" or "abc" gives 1.
    const std::pair<const char*, int> cases[] = {
        {"12345", 220}, {"12000", 220}, {"11999", 219}, {"10199", 201}, {"10100", 201}, {"10050", 200},
        {"10000", 200}, {"1234", 24},   {"51", 1},      {"50", 1},      {"30", 1},      {"0", 1},
        {"", 1},        {"abc", 1},     {"800dpi", 16}, {"99999999999999999999", 220},
    };
    for (const auto& [text, units] : cases) {
        EXPECT_EQ(SliderUnitsFromTypedText(text), units) << '"' << text << '"';
    }
}

TEST(DpiUnits, LeadingDigitsSaturateAtTheLargest32BitValue) {
    EXPECT_EQ(LeadingDecimalValue("2147483647"), 2147483647);
    EXPECT_EQ(LeadingDecimalValue("2147483648"), 2147483647);
    EXPECT_EQ(LeadingDecimalValue("12a34"), 12);
    EXPECT_EQ(LeadingDecimalValue("-5"), 0);
}

}  // namespace
}  // namespace orvex
