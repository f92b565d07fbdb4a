#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvex {

static_assert(std::endian::native == std::endian::little,
              "records are stored and exchanged as little-endian byte images");

// One step of a macro: a key or mouse button pressed or released, then a pause.
struct MacroEvent {
    std::uint8_t code = 0;    // keyboard usage, or a mouse-button code (MouseButtonCode)
    std::uint8_t action = 0;  // 1 pressed; 2 released (any value other than 1 reads as a release)
    std::uint16_t delay = 0;  // pause in milliseconds before the next event

    bool operator==(const MacroEvent&) const = default;
};

static_assert(sizeof(MacroEvent) == 4);
static_assert(offsetof(MacroEvent, code) == 0);
static_assert(offsetof(MacroEvent, action) == 1);
static_assert(offsetof(MacroEvent, delay) == 2);

inline constexpr std::uint8_t kActionPressed = 1;
inline constexpr std::uint8_t kActionReleased = 2;

// Codes that stand for mouse buttons rather than keyboard usages.
enum class MouseButtonCode : std::uint8_t {
    Left = 241,
    Right = 242,
    Middle = 243,
    Backward = 244,
    Forward = 245,
};

inline constexpr bool IsMouseButtonCode(std::uint8_t code) {
    return code >= static_cast<std::uint8_t>(MouseButtonCode::Left) &&
           code <= static_cast<std::uint8_t>(MouseButtonCode::Forward);
}

inline constexpr std::size_t kMacroEventCapacity = 46;
inline constexpr std::size_t kMacroNameUnits = 24;

using MacroEvents = std::array<MacroEvent, kMacroEventCapacity>;

// A macro of the library: 240 bytes, stored back to back in the library file and alone in
// an exported macro file.
struct MacroRecord {
    std::array<char16_t, kMacroNameUnits> name{};  // zero-terminated inside the field
    std::int32_t loopCount = 0;   // carried from an imported profile's button, read by nothing
    std::int32_t eventCount = 0;  // valid entries of events, 0..46
    MacroEvents events{};
};

static_assert(sizeof(MacroRecord) == 240);
static_assert(offsetof(MacroRecord, name) == 0);
static_assert(offsetof(MacroRecord, loopCount) == 48);
static_assert(offsetof(MacroRecord, eventCount) == 52);
static_assert(offsetof(MacroRecord, events) == 56);

// Delays longer than this cost the mouse a second storage unit.
inline constexpr std::uint16_t kLongDelayUnitThresholdMs = 1280;

// Size of a macro in the mouse's storage units: one per event, one more for each delay above
// 1280 ms. Every producer keeps macros within the limits stated where it records or edits.
// A count outside 0..events.size() is clamped to it.
int CountMacroUnits(std::span<const MacroEvent> events, int eventCount);

}  // namespace orvex
