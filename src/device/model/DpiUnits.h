#pragma once

#include <cstdint>
#include <string_view>

namespace orvex {

// DPI stages are stored in slider units: u stands for u x 50 DPI up to 200 (10000 DPI) and
// (u - 100) x 100 DPI above (10100 DPI at 201, 12000 DPI at 220).
inline constexpr int kSliderUnitsMin = 1;
inline constexpr int kSliderUnitsMax = 220;
// Highest stage value the sensor codes of the DPI report can express.
inline constexpr int kEncodableStageMax = 340;

// DPI of a stage value; defined for every input, though only 1..kEncodableStageMax mean a
// resolution (callers holding stored values go through StageDpi).
constexpr std::int64_t DpiFromSliderUnits(std::int32_t units) {
    return units <= 200 ? std::int64_t{units} * 50 : std::int64_t{units} * 100 - 10000;
}

// The stage a typed resolution selects: below or at 50 DPI the first unit, from 12000 DPI the
// last, in between the unit at or below the typed value.
constexpr int SliderUnitsFromDpi(std::int64_t dpi) {
    if (dpi >= 12000) {
        return kSliderUnitsMax;
    }
    if (dpi <= 50) {
        return kSliderUnitsMin;
    }
    if (dpi > 10000) {
        return static_cast<int>((dpi - 10000) / 100 + 200);
    }
    return static_cast<int>(dpi / 50);
}

// The number a DPI edit holds: its leading decimal digits (none give 0; a value beyond the
// 32-bit range counts as the largest 32-bit value).
std::int32_t LeadingDecimalValue(std::string_view text);

// Slider units for the text typed into a DPI edit.
inline int SliderUnitsFromTypedText(std::string_view text) {
    return SliderUnitsFromDpi(LeadingDecimalValue(text));
}

}  // namespace orvex
