#pragma once

#include <algorithm>
#include <cstdint>

#include "device/model/DpiUnits.h"
#include "device/model/MacroRecord.h"
#include "device/model/ProfileRecord.h"

namespace orvex {

// What the program derives from the fields of a profile record. A record read from an exported
// file or a damaged store can hold any 32-bit value in any field, so each of these is defined
// for every input and gives what the mouse is actually sent; the page and `orvexctl show` print
// the same, so what they show is what an apply would set.

constexpr std::uint8_t LowByte(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The stage value the DPI report encodes: below 1 no stage (0), above the highest value the
// sensor codes can express that highest value.
constexpr std::int32_t EncodableStageUnits(std::int32_t units) { return std::clamp(units, 0, kEncodableStageMax); }

// DPI of a stored stage value; 0 for no stage.
constexpr std::int32_t StageDpi(std::int32_t units) {
    return static_cast<std::int32_t>(DpiFromSliderUnits(EncodableStageUnits(units)));
}

// The 1-based stage number as the DPI report carries it, in one byte.
constexpr std::uint8_t StageNumberByte(std::int32_t dpiStage) { return LowByte(std::int64_t{dpiStage} + 1); }

// Key debounce in milliseconds as the mouse is set to it: the report carries the low byte of
// the stored value, which counts steps of 2 ms.
constexpr int KeyDebounceMs(std::int32_t keyDebounce) { return LowByte(keyDebounce) * 2; }

// The lighting report's effect byte: the effect index in its high four bits.
constexpr std::uint8_t LightingEffectByte(std::int32_t lightMode) { return static_cast<std::uint8_t>(LowByte(lightMode) << 4); }

// The lighting report's speed nibble source: 9 minus the stored speed, taken to its low byte.
constexpr std::uint8_t LightingSpeedByte(std::int32_t breathSpeed) { return LowByte(9 - std::int64_t{breathSpeed}); }

// A 0-based option index as the 1-based number shown to the user.
constexpr std::int64_t OptionNumber(std::int32_t zeroBasedIndex) { return std::int64_t{zeroBasedIndex} + 1; }

// Event counts beyond the event array (or below zero) exist only in damaged or foreign files;
// where a record enters the program they are put into range, so that every later reader, the
// library list included, sees the events that are really there. True when a count changed.
inline bool ClampEventCount(MacroRecord& macro) {
    const std::int32_t clamped = std::clamp(macro.eventCount, 0, static_cast<std::int32_t>(kMacroEventCapacity));
    const bool changed = clamped != macro.eventCount;
    macro.eventCount = clamped;
    return changed;
}

inline bool ClampEventCounts(ProfileRecord& profile) {
    bool changed = false;
    for (ButtonSlot& slot : profile.buttons) {
        if (slot.macroEventCount > kMacroEventCapacity) {
            slot.macroEventCount = kMacroEventCapacity;
            changed = true;
        }
    }
    return changed;
}

}  // namespace orvex
