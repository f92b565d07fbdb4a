#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/model/ProfileRecord.h"

namespace orvex {

// An output report as handed to the transport: byte 0 is the command, byte 1 the length.
using Report = std::vector<std::uint8_t>;

enum class ReportCommand : std::uint8_t {
    FullResend = 0x0C,
    Dpi = 0x04,
    Lighting = 0x05,
    PollingRate = 0x06,
    Buttons = 0x08,
    Macro = 0x09,
};

// True when report is one of command: its first byte.
constexpr bool HasCommand(std::span<const std::uint8_t> report, ReportCommand command) {
    return !report.empty() && report[0] == static_cast<std::uint8_t>(command);
}

inline constexpr std::size_t kFullResendReportLength = 10;
inline constexpr std::size_t kDpiReportLength = 56;
inline constexpr std::size_t kLightingReportLength = 15;
inline constexpr std::size_t kPollingRateReportLength = 9;
inline constexpr std::size_t kButtonReportLength = 59;
inline constexpr std::size_t kMacroReportLength = 131;
inline constexpr std::size_t kMacroReportMaxPairs = 50;

// Whether kind has a row in the button report's code table; a kind without one is sent as
// 00 00 00, which gives the button no function the mouse knows.
bool IsButtonKind(std::uint8_t kind);

// Resolution code of each slider unit 0..220 as the mouse's sensor takes it.
extern const std::array<std::uint8_t, 221> DpiCodeTable;

// Sum of bytes [first, end) modulo 65536, stored big-endian at report[end] and report[end + 1].
void WriteChecksum(std::span<std::uint8_t> report, std::size_t first, std::size_t end);

Report BuildFullResendReport();
Report BuildDpiReport(const ProfileRecord& profile);
Report BuildLightingReport(const ProfileRecord& profile);
Report BuildPollingRateReport(const ProfileRecord& profile);
// A profile in which no button does a left click would leave the mouse unable to click: its
// button 1 is sent with its factory function, the left click, whatever the profile holds there.
Report BuildButtonReport(const ProfileRecord& profile);
// buttonNumber is 1..18; the macro is the button entry buttonNumber - 1 of profile.
Report BuildMacroReport(const ProfileRecord& profile, int buttonNumber);

// Every report of a full apply in wire order: full resend, DPI, lighting, polling rate,
// buttons, then one macro report per macro button in ascending button order.
std::vector<Report> FullApplyReports(const ProfileRecord& profile);

}  // namespace orvex
