#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/model/ProfileRecord.h"

namespace orvex::sim {

// The commands the mouse takes, by the first byte of a report.
enum class MouseCommand : std::uint8_t {
    FullResend = 0x0C,
    Dpi = 0x04,
    Lighting = 0x05,
    PollingRate = 0x06,
    Buttons = 0x08,
    Macro = 0x09,
};

inline constexpr std::size_t kMacroReportBytes = 131;

// True when report starts with command.
constexpr bool IsCommand(std::span<const std::uint8_t> report, MouseCommand command) {
    return !report.empty() && report[0] == static_cast<std::uint8_t>(command);
}

using ColourBytes = std::array<std::uint8_t, 3>;  // red, green, blue as the reports carry them
using ButtonCode = std::array<std::uint8_t, 3>;

// What the mouse keeps of each report, in the mouse's own units (sensor codes, 1-based stage,
// polling code), so that changes made with the mouse's buttons can be applied to it directly.
struct DpiSettings {
    std::uint8_t angleSnap = 0;
    std::uint8_t rippleControl = 0;
    std::uint8_t enabledStages = 0;   // bit k: stage k in use
    std::uint8_t upperRangeMask = 0;  // bit k: stage k above 220 slider units
    std::array<std::uint8_t, kDpiStageCount> sensorCode{};
    std::array<std::uint8_t, kDpiStageCount> rangeFlag{};
    std::uint8_t currentStage = 0;  // 1-based
    std::array<ColourBytes, kDpiStageCount> colour{};
    bool operator==(const DpiSettings&) const = default;
};

struct LightingSettings {
    std::uint8_t effect = 0;
    std::uint8_t sleepTimer = 0;
    std::uint8_t speedCode = 0;   // 9 minus the profile's breathing speed
    std::uint8_t brightness = 0;  // 8 unless the effect takes a brightness
    ColourBytes colour{};
    std::uint8_t lightOffTimer = 0;
    std::uint8_t keyDebounce = 0;
    bool operator==(const LightingSettings&) const = default;
};

struct MacroProgram {
    std::uint8_t repeatMode = 0;
    std::array<std::uint8_t, 3> extra{};
    std::uint8_t loopCount = 0;
    std::vector<std::array<std::uint8_t, 2>> pairs;  // timing byte, key byte
    bool operator==(const MacroProgram&) const = default;
};

struct MouseSettings {
    DpiSettings dpi;
    LightingSettings lighting;
    std::uint8_t pollingCode = 0;  // 1, 2, 4, 8 for 1000, 500, 250, 125 Hz
    std::array<ButtonCode, kMouseButtonCount> buttons{};
    std::array<std::optional<MacroProgram>, kMouseButtonCount> macros{};  // by button number - 1
    int fullResends = 0;  // full-resend preambles received
};

// Why the mouse refused a report; the value travels in its acknowledgement.
enum class ReportError : std::uint8_t {
    None = 0,
    Length = 1,      // length differs from what the command takes, or from byte 1
    Checksum = 2,    // checksum (or the polling code's complement) does not match
    Command = 3,     // unknown command byte
    ChunkOrder = 4,  // a macro chunk out of sequence or with a wrong header
    Content = 5,     // a value the mouse cannot hold (button number, pair count, fixed bytes)
};

// Checks one whole report and, when it is good, stores what it carries in settings. A refused
// report changes nothing.
ReportError ApplyReport(MouseSettings& settings, std::span<const std::uint8_t> report);

// Each setting in which held differs from expected, as "what: mouse X, profile Y". Macros are
// compared only for the buttons that expected assigns a macro to: a macro stored for another
// button is never played.
std::vector<std::string> DescribeDifferences(const MouseSettings& held, const MouseSettings& expected);

}  // namespace orvex::sim
