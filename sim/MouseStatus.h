#pragma once

#include <array>
#include <cstdint>

namespace orvex::sim {

// A status message as the mouse sends it: marker 0x86, kind, 16-bit little-endian value.
struct MouseStatus {
    std::uint8_t kind = 0;
    std::uint16_t value = 0;

    [[nodiscard]] std::array<std::uint8_t, 4> Bytes() const {
        return {kStatusMarker, kind, static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    }
    bool operator==(const MouseStatus&) const = default;

    static constexpr std::uint8_t kStatusMarker = 0x86;
};

// Kinds of status message the virtual mouse sends.
inline constexpr std::uint8_t kStatusDpiStage = 0x10;     // value: new stage, 1-based
inline constexpr std::uint8_t kStatusPollingRate = 0x20;  // value: 1, 2, 4, 8 for 1000, 500, 250, 125 Hz
inline constexpr std::uint8_t kStatusBattery = 0x40;      // low byte: BatteryState, high byte: percentage
inline constexpr std::uint8_t kStatusAcknowledge = 0x50;  // value: 0 accepted, otherwise the ReportError
inline constexpr std::uint8_t kStatusLightEffect = 0x70;  // value: effect << 4

}  // namespace orvex::sim
