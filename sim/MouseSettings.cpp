/*
 * Checks reports sent to the mouse, stores the accepted ones into MouseSettings, and lists where
 * held settings differ from expected ones. ApplyReport first runs CheckReport, which tests for a
 * known command, then the length as both size and byte 1, then the checksum, then command-specific
 * content. Only a report that passes changes settings, and each command's store function reads
 * fixed byte offsets. DescribeDifferences walks DPI, lighting, polling code and each button
 * through DifferenceList, which records a line only where the two values differ.
 */
#include "sim/MouseSettings.h"

#include <algorithm>
#include <numeric>

#include "sim/HexText.h"

namespace orvex::sim {
namespace {

constexpr std::size_t kPayloadStart = 3;
constexpr std::uint8_t kLowestButton = 1;
constexpr std::uint8_t kMaxMacroPairs = 50;
// A macro report's count of timing and key pairs, and where the pairs follow it.
constexpr std::size_t kMacroPairCountByte = 28;
constexpr std::size_t kMacroFirstPairByte = 29;
// The full-resend preamble has no checksum; CheckContent accepts exactly these ten bytes and
// nothing else.
constexpr std::array<std::uint8_t, 10> kFullResend{0x0C, 0x0A, 0x01, 0xFE, 0x01, 0xFE, 0x00, 0x00, 0x00, 0x00};

// Length of each report and where its checksum sits (none for the full-resend preamble and
// the polling-rate report, whose code carries its own complement).
struct ReportShape {
    MouseCommand command;
    std::size_t length;
    std::optional<std::size_t> checksumAt;
};

// A report whose command is missing from this table is refused with ReportError::Command.
constexpr std::array<ReportShape, 6> kShapes{{
    {MouseCommand::FullResend, kFullResend.size(), std::nullopt},
    {MouseCommand::Dpi, 56, 50},
    {MouseCommand::Lighting, 15, 11},
    {MouseCommand::PollingRate, 9, std::nullopt},
    {MouseCommand::Buttons, 59, 57},
    {MouseCommand::Macro, kMacroReportBytes, 129},
}};

bool ChecksumMatches(std::span<const std::uint8_t> report, std::size_t at) {
    // The checksum is the 16-bit sum of the bytes from kPayloadStart up to, but not including, at,
    // stored high byte first: payload bytes 0x80 and 0x90 sum to 0x0110, so the report must hold
    // 01 10 at at and at + 1.
    const unsigned sum = std::accumulate(report.begin() + kPayloadStart, report.begin() + static_cast<std::ptrdiff_t>(at),
                                         0u) & 0xFFFFu;
    return report[at] == (sum >> 8) && report[at + 1] == (sum & 0xFF);
}

std::array<std::uint8_t, 3> ThreeBytesAt(std::span<const std::uint8_t> report, std::size_t at) {
    return {report[at], report[at + 1], report[at + 2]};
}

constexpr bool IsPollingCode(std::uint8_t code) { return code == 1 || code == 2 || code == 4 || code == 8; }

ReportError CheckContent(std::span<const std::uint8_t> report) {
    switch (static_cast<MouseCommand>(report[0])) {
        case MouseCommand::FullResend:
            return std::ranges::equal(report, kFullResend) ? ReportError::None : ReportError::Content;
        case MouseCommand::PollingRate:
            // The polling code's complement must sit in byte 4: code 0x04 needs 0xFB.
            if (report[4] != static_cast<std::uint8_t>(~report[3])) {
                return ReportError::Checksum;
            }
            return IsPollingCode(report[3]) ? ReportError::None : ReportError::Content;
        case MouseCommand::Macro:
            // Button numbers are 1-based, which keeps the index in ApplyReport in range. Capping
            // the pair count at 50 makes MacroOf read at most bytes 29..128, which ends just
            // before the checksum at 129.
            if (report[2] < kLowestButton || report[2] > kMouseButtonCount ||
                report[kMacroPairCountByte] > kMaxMacroPairs) {
                return ReportError::Content;
            }
            return ReportError::None;
        // Dpi, Lighting and Buttons reports are checked only for length and checksum.
        default:
            return ReportError::None;
    }
}

ReportError CheckReport(std::span<const std::uint8_t> report) {
    if (report.empty()) {
        return ReportError::Length;
    }
    const auto shape = std::find_if(kShapes.begin(), kShapes.end(), [&](const ReportShape& candidate) {
        return static_cast<std::uint8_t>(candidate.command) == report[0];
    });
    if (shape == kShapes.end()) {
        return ReportError::Command;
    }
    // Byte 1 must repeat the length, so a report of the right size with a wrong length byte is
    // still refused as Length.
    if (report.size() != shape->length || report[1] != shape->length) {
        return ReportError::Length;
    }
    if (shape->checksumAt && !ChecksumMatches(report, *shape->checksumAt)) {
        return ReportError::Checksum;
    }
    return CheckContent(report);
}

void StoreDpi(DpiSettings& dpi, std::span<const std::uint8_t> r) {
    dpi.angleSnap = r[3];
    dpi.rippleControl = r[4];
    dpi.enabledStages = r[5];
    dpi.upperRangeMask = r[6];
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        dpi.sensorCode[stage] = r[8 + stage];
        dpi.rangeFlag[stage] = r[16 + stage];
        dpi.colour[stage] = ThreeBytesAt(r, 25 + 3 * stage);
    }
    dpi.currentStage = r[24];
}

void StoreLighting(LightingSettings& lighting, std::span<const std::uint8_t> r) {
    // The effect is byte 3's high nibble. The sleep timer is built from the high nibbles of bytes
    // 4 and 5, while their low nibbles hold the speed code and the brightness. For example, bytes
    // 0x37 and 0x58 give sleep timer 0x35, speed code 7 and brightness 8.
    lighting.effect = static_cast<std::uint8_t>(r[3] >> 4);
    lighting.sleepTimer = static_cast<std::uint8_t>((r[4] & 0xF0) | (r[5] >> 4));
    lighting.speedCode = static_cast<std::uint8_t>(r[4] & 0x0F);
    lighting.brightness = static_cast<std::uint8_t>(r[5] & 0x0F);
    lighting.colour = ThreeBytesAt(r, 6);
    lighting.lightOffTimer = r[9];
    lighting.keyDebounce = r[10];
}

void StoreButtons(std::array<ButtonCode, kMouseButtonCount>& buttons, std::span<const std::uint8_t> r) {
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        // Each button takes three bytes from byte 3 on: button 1 uses bytes 3..5 and button 2 uses
        // bytes 6..8.
        buttons[entry] = ThreeBytesAt(r, kPayloadStart + 3 * entry);
    }
}

MacroProgram MacroOf(std::span<const std::uint8_t> r) {
    MacroProgram macro;
    macro.repeatMode = r[3];
    macro.extra = {r[4], r[5], r[6]};
    macro.loopCount = r[7];
    // CheckContent has already capped the pair count; bytes after the last counted pair are
    // ignored.
    for (std::size_t i = 0; i < r[kMacroPairCountByte]; ++i) {
        macro.pairs.push_back({r[kMacroFirstPairByte + 2 * i], r[kMacroFirstPairByte + 2 * i + 1]});
    }
    return macro;
}

std::string Described(std::span<const std::uint8_t> bytes, std::string_view separator) {
    return bytes.empty() ? "none" : HexText(bytes, separator);
}

// Collects "what: mouse X, profile Y" lines.
class DifferenceList {
public:
    void Number(const std::string& what, int held, int expected) {
        if (held != expected) {
            Add(what, std::to_string(held), std::to_string(expected));
        }
    }
    void Bytes(const std::string& what, std::span<const std::uint8_t> held, std::span<const std::uint8_t> expected,
               std::string_view separator = " ") {
        // The two-range std::equal also treats unequal lengths as a difference, for example when
        // the mouse holds fewer macro pairs.
        if (!std::equal(held.begin(), held.end(), expected.begin(), expected.end())) {
            Add(what, Described(held, separator), Described(expected, separator));
        }
    }
    void Add(const std::string& what, const std::string& held, const std::string& expected) {
        lines_.push_back(what + ": mouse " + held + ", profile " + expected);
    }
    std::vector<std::string> Take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

void CompareDpi(DifferenceList& out, const DpiSettings& held, const DpiSettings& expected) {
    out.Number("angle snap", held.angleSnap, expected.angleSnap);
    out.Number("ripple control", held.rippleControl, expected.rippleControl);
    out.Number("enabled stages", held.enabledStages, expected.enabledStages);
    out.Number("upper range stages", held.upperRangeMask, expected.upperRangeMask);
    out.Number("current DPI stage", held.currentStage, expected.currentStage);
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        const std::string name = "DPI stage " + std::to_string(stage + 1);
        out.Number(name + " sensor code", held.sensorCode[stage], expected.sensorCode[stage]);
        out.Number(name + " range flag", held.rangeFlag[stage], expected.rangeFlag[stage]);
        // Colours are shown without a separator between their three bytes.
        out.Bytes(name + " colour", held.colour[stage], expected.colour[stage], "");
    }
}

void CompareLighting(DifferenceList& out, const LightingSettings& held, const LightingSettings& expected) {
    out.Number("lighting effect", held.effect, expected.effect);
    out.Number("sleep timer", held.sleepTimer, expected.sleepTimer);
    out.Number("lighting speed code", held.speedCode, expected.speedCode);
    out.Number("brightness", held.brightness, expected.brightness);
    out.Bytes("lighting colour", held.colour, expected.colour, "");
    out.Number("light-off timer", held.lightOffTimer, expected.lightOffTimer);
    out.Number("key debounce", held.keyDebounce, expected.keyDebounce);
}

void CompareMacro(DifferenceList& out, const std::string& name, const std::optional<MacroProgram>& held,
                  const MacroProgram& expected) {
    // When the profile expects a macro that the mouse never received, one line gives the expected
    // pair count.
    if (!held) {
        out.Add(name, "none", std::to_string(expected.pairs.size()) + " pairs");
        return;
    }
    out.Number(name + " repeat mode", held->repeatMode, expected.repeatMode);
    out.Bytes(name + " extra bytes", held->extra, expected.extra);
    out.Number(name + " loop count", held->loopCount, expected.loopCount);
    // Pairs are compared as one flat byte string, so any missing, extra or changed pair yields a
    // single line.
    const auto flatten = [](const MacroProgram& macro) {
        std::vector<std::uint8_t> bytes;
        for (const auto& pair : macro.pairs) {
            bytes.insert(bytes.end(), pair.begin(), pair.end());
        }
        return bytes;
    };
    out.Bytes(name + " pairs", flatten(*held), flatten(expected));
}

}  // namespace

ReportError ApplyReport(MouseSettings& settings, std::span<const std::uint8_t> report) {
    if (const ReportError error = CheckReport(report); error != ReportError::None) {
        return error;
    }
    switch (static_cast<MouseCommand>(report[0])) {
        case MouseCommand::FullResend:
            // A full resend is only counted; it changes no stored setting.
            ++settings.fullResends;
            break;
        case MouseCommand::Dpi:
            StoreDpi(settings.dpi, report);
            break;
        case MouseCommand::Lighting:
            StoreLighting(settings.lighting, report);
            break;
        case MouseCommand::PollingRate:
            settings.pollingCode = report[3];
            break;
        case MouseCommand::Buttons:
            StoreButtons(settings.buttons, report);
            break;
        case MouseCommand::Macro:
            // CheckContent has limited report[2] to 1..kMouseButtonCount, so this 0-based index is
            // in range.
            settings.macros[static_cast<std::size_t>(report[2] - kLowestButton)] = MacroOf(report);
            break;
    }
    return ReportError::None;
}

std::vector<std::string> DescribeDifferences(const MouseSettings& held, const MouseSettings& expected) {
    DifferenceList out;
    CompareDpi(out, held.dpi, expected.dpi);
    CompareLighting(out, held.lighting, expected.lighting);
    out.Number("polling code", held.pollingCode, expected.pollingCode);
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        const std::string name = "button " + std::to_string(entry + 1);
        out.Bytes(name, held.buttons[entry], expected.buttons[entry]);
        // Only buttons that the expected side gives a macro are compared. A macro held for a
        // button that is expected to have none is not reported.
        if (expected.macros[entry]) {
            CompareMacro(out, name + " macro", held.macros[entry], *expected.macros[entry]);
        }
    }
    return out.Take();
}

}  // namespace orvex::sim
