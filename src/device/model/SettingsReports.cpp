/*
 * Builds the output reports an apply sends. Each report is a byte vector holding the command, its
 * length and a third byte, followed by a payload from byte 3. The DPI, lighting, button and macro
 * payloads end in a big-endian 16-bit sum from WriteChecksum; the full-resend and polling reports
 * carry none. DpiCodeTable maps resolution units to wire codes, and kButtonCodes maps button
 * assignments to wire bytes. FullApplyReports chains the builders in sending order.
 */
#include "device/model/SettingsReports.h"

#include <algorithm>
#include <initializer_list>

#include "device/model/ProfileChecks.h"
#include "device/model/StoredValues.h"

namespace orvex {
namespace {

constexpr std::size_t kPayloadStart = 3;

// Byte 1 holds the length cut to eight bits; every length used here is at most 131, so it fits.
// byte2 is 0x01 except in macro reports, which put the button number there.
Report NewReport(ReportCommand command, std::size_t length, std::uint8_t byte2 = 0x01) {
    Report report(length, 0);
    report[0] = static_cast<std::uint8_t>(command);
    report[1] = static_cast<std::uint8_t>(length);
    report[2] = byte2;
    return report;
}

void PutRgb(Report& report, std::size_t at, std::uint32_t colour) {
    const Rgb rgb = ToRgb(colour);
    report[at] = rgb.red;
    report[at + 1] = rgb.green;
    report[at + 2] = rgb.blue;
}

// ---- DPI -----------------------------------------------------------------------------------

constexpr std::array<std::uint8_t, 221> MakeDpiCodeTable() {
    std::array<std::uint8_t, 221> table{};
    // Each unit v in 1..200 maps to (100v - 1) / 85, rounded down: v = 10 gives 999 / 85 = 11, and
    // v = 200 gives 19999 / 85 = 235.
    for (int v = 1; v <= 200; ++v) {
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((100 * v - 1) / 85);
    }
    // This entry is set directly; the formula would give 599 / 85 = 7.
    table[6] = 6;
    // Units 201..220 repeat the codes of 101..120, and EncodeStage's range flag tells the two
    // apart.
    for (int v = 201; v <= 220; ++v) {
        table[static_cast<std::size_t>(v)] = table[static_cast<std::size_t>(v - 100)];
    }
    return table;
}

struct StageCode {
    std::uint8_t code = 0;
    std::uint8_t rangeFlag = 0;
};

// Values 1..200 and 221..300 get flag 0, while 201..220 and values above 300 get flag 1. For
// example, 250 uses entry 150 (176) with flag 0, and 340 uses entry 200 + 40 / 2 = 220, which
// repeats entry 120 (141), with flag 1. Values up to 340 stay inside the table.
StageCode EncodeStage(int v) {
    const auto entry = [](int index) { return DpiCodeTable[static_cast<std::size_t>(index)]; };
    if (v <= 0) {
        return {};
    }
    if (v <= 200) {
        return {entry(v), 0};
    }
    if (v <= 220) {
        return {entry(v), 1};
    }
    if (v <= 300) {
        return {entry(v - 100), 0};
    }
    return {entry(200 + (v - 300) / 2), 1};
}

// ---- Buttons ---------------------------------------------------------------------------------

using ButtonCode = std::array<std::uint8_t, 3>;

struct ButtonCodeRow {
    std::uint8_t kind;
    ButtonCode bytes;
};

// Rows are written in list order, so a kind listed twice keeps its last row; every kind without a
// row stays 00 00 00.
constexpr std::array<ButtonCode, 256> MakeButtonCodeTable(std::initializer_list<ButtonCodeRow> rows) {
    std::array<ButtonCode, 256> table{};
    for (const ButtonCodeRow& row : rows) {
        table[row.kind] = row.bytes;
    }
    return table;
}

// What each assignment kind sends; a kind without a row sends 00 00 00. A key combination is
// 0x11, the modifier bits (bit 0 Ctrl, 1 Shift, 2 Alt, 3 Windows) and the key usage.
constexpr std::array<ButtonCode, 256> kButtonCodes = MakeButtonCodeTable({
    {0, {0x01, 0, 0}},    {1, {0x02, 0, 0}},    {2, {0x03, 0, 0}},    {3, {0x04, 0, 0}},
    {4, {0x06, 0, 0}},    {5, {0x05, 0, 0}},    {6, {0x0D, 0, 0}},    {7, {0x0E, 0, 0}},
    {8, {0x0F, 0, 0}},    {9, {0x07, 0, 0}},    {10, {0x08, 0, 0}},   {11, {0x09, 0, 0}},
    {12, {0x0A, 0, 0}},   {13, {0x0B, 0, 0}},   {14, {0x0C, 0, 0}},   {16, {0x11, 0, 0}},
    {17, {0x12, 0, 0}},   {19, {0x13, 0, 0}},   {21, {0x2B, 0, 0}},   {54, {0x34, 0, 0}},
    {55, {0x35, 0, 0}},   {56, {0x36, 0, 0}},   {64, {0x15, 0, 0}},   {65, {0x18, 0, 0}},
    {66, {0x19, 0, 0}},   {67, {0x16, 0, 0}},   {68, {0x17, 0, 0}},   {69, {0x1B, 0, 0}},
    {70, {0x1C, 0, 0}},   {71, {0x1A, 0, 0}},   {80, {0x25, 0, 0}},   {82, {0x20, 0, 0}},
    {83, {0x21, 0, 0}},   {84, {0x22, 0, 0}},   {85, {0x24, 0, 0}},   {86, {0x26, 0, 0}},
    {87, {0x1E, 0, 0}},   {88, {0x1D, 0, 0}},   {89, {0x23, 0, 0}},   {112, {0x28, 0, 0}},
    {115, {0x14, 0, 0}},  {121, {0x3C, 0, 0}},
    {22, {0x10, 0x00, 0x09}}, {23, {0x29, 0x00, 0x03}}, {32, {0x11, 0x01, 0x1B}},
    {33, {0x11, 0x01, 0x06}}, {34, {0x11, 0x01, 0x19}}, {35, {0x11, 0x01, 0x12}},
    {36, {0x11, 0x01, 0x16}}, {37, {0x11, 0x01, 0x09}}, {38, {0x11, 0x01, 0x1C}},
    {39, {0x11, 0x01, 0x1D}}, {40, {0x11, 0x01, 0x04}}, {41, {0x11, 0x01, 0x13}},
    {42, {0x11, 0x04, 0x3D}}, {43, {0x11, 0x04, 0x2B}}, {44, {0x11, 0x08, 0x07}},
    {45, {0x11, 0x08, 0x15}}, {46, {0x11, 0x08, 0x0F}}, {47, {0x11, 0x01, 0x11}},
    {48, {0x11, 0x01, 0x2E}}, {49, {0x11, 0x01, 0x2D}}, {50, {0x11, 0x0A, 0x16}},
    {81, {0x11, 0x03, 0x12}},
});

ButtonCode EncodeButton(const ButtonSlot& slot, std::size_t entry) {
    ButtonCode bytes = kButtonCodes[slot.assignment];
    // These two kinds overwrite the table bytes: a shortcut sends its stored modifier bits and
    // key, and a macro sends its button number, entry + 1, the same number its macro report
    // carries in byte 2.
    if (slot.assignment == kKindShortcut) {
        bytes[1] = slot.shortcutModifiers;
        bytes[2] = slot.shortcutKey;
    } else if (slot.assignment == kKindMacro) {
        bytes[1] = 0x00;
        bytes[2] = static_cast<std::uint8_t>(entry + 1);
    }
    return bytes;
}

// ---- Macro -----------------------------------------------------------------------------------

constexpr std::size_t kMacroPairCountByte = 28;
constexpr std::size_t kMacroFirstPairByte = 29;
constexpr std::uint16_t kLongestSinglePairDelayMs = 1270;
constexpr std::size_t kMaxExtensionPairs = 10;
constexpr std::uint8_t kExtensionKey = 0x03;

constexpr std::uint8_t TenthsRoundedHalfUp(unsigned milliseconds) {
    return static_cast<std::uint8_t>((milliseconds + 5) / 10);
}

struct MacroPair {
    std::uint8_t timing;
    std::uint8_t key;
};

// Turns events into timing/key pairs. A delay up to 1270 ms fits one pair; a longer one adds
// an extension pair carrying whole 200 ms steps, at most ten per report. The report holds
// 50 pairs, which up to 46 events with several long delays can exceed: every event's own
// pair is then kept and the extension pairs that do not fit are left out (the delays come out
// shorter), so no press or release of the macro is ever lost.
std::vector<MacroPair> EncodeMacroPairs(std::span<const MacroEvent> events) {
    std::vector<MacroPair> pairs;
    std::size_t extensionPairs = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MacroEvent& event = events[i];
        const std::uint8_t flag = event.action == kActionPressed ? 0x01 : 0x81;
        const unsigned delay = event.delay;
        if (delay <= kLongestSinglePairDelayMs) {
            // A zero delay counts as 1 ms, which rounds to 0 tenths and leaves just the flag. At
            // the top of the range, 1270 ms gives 127 tenths, 0x7F.
            pairs.push_back({static_cast<std::uint8_t>(TenthsRoundedHalfUp(std::max(delay, 1u)) | flag), event.code});
            continue;
        }
        const unsigned steps = delay / 200;
        // A delay made of whole 200 ms steps keeps 1 ms here, so the event still gets its own
        // pair. For example, 1500 ms gives 7 steps and 100 ms, sent as 10 tenths plus an extension
        // pair holding 7.
        const unsigned remainder = delay % 200 == 0 ? 1 : delay % 200;
        pairs.push_back({static_cast<std::uint8_t>(TenthsRoundedHalfUp(remainder) | flag), event.code});
        const std::size_t pairsStillOwed = events.size() - i - 1;
        // The extension pair is added only if one pair per remaining event still fits afterwards:
        // with 45 pairs written and 4 events left, 45 + 1 + 4 = 50 fits, but with 5 events left it
        // does not.
        if (extensionPairs < kMaxExtensionPairs && pairs.size() + 1 + pairsStillOwed <= kMacroReportMaxPairs) {
            pairs.push_back({LowByte(steps), kExtensionKey});
            ++extensionPairs;
        }
    }
    return pairs;
}

}  // namespace

const std::array<std::uint8_t, 221> DpiCodeTable = MakeDpiCodeTable();

// Every row has a nonzero first byte, so comparing with 00 00 00 tells whether the kind has a row.
bool IsButtonKind(std::uint8_t kind) { return kButtonCodes[kind] != ButtonCode{}; }

// For bytes summing to 0x1234, report[end] gets 0x12 and report[end + 1] gets 0x34; only the low
// 16 bits of the sum are kept.
void WriteChecksum(std::span<std::uint8_t> report, std::size_t first, std::size_t end) {
    unsigned sum = 0;
    for (std::size_t i = first; i < end; ++i) {
        sum += report[i];
    }
    report[end] = LowByte(sum >> 8);
    report[end + 1] = LowByte(sum);
}

Report BuildFullResendReport() {
    Report report = NewReport(ReportCommand::FullResend, kFullResendReportLength);
    report[3] = 0xFE;
    report[4] = 0x01;
    report[5] = 0xFE;
    return report;
}

Report BuildDpiReport(const ProfileRecord& profile) {
    Report report = NewReport(ReportCommand::Dpi, kDpiReportLength);
    report[3] = LowByte(profile.angleSnap);
    report[4] = LowByte(profile.rippleControl);
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        const auto bit = static_cast<std::uint8_t>(1u << stage);
        // A stored value outside 0..340 (only possible in a damaged or foreign file) is clamped
        // into that range, so the report stays well-formed and its masks agree with its codes.
        const int value = EncodableStageUnits(profile.dpiValue[stage]);
        if (profile.dpiEnabled[stage] == 1) {
            report[5] |= bit;
        }
        // Byte 6 collects a bit for each stage above 220 units, and byte 7 is later set to the
        // same mask.
        if (value > 220) {
            report[6] |= bit;
        }
        const StageCode encoded = EncodeStage(value);
        report[8 + stage] = encoded.code;
        report[16 + stage] = encoded.rangeFlag;
        PutRgb(report, 25 + 3 * stage, profile.dpiColor[stage]);
    }
    report[7] = report[6];
    report[24] = StageNumberByte(profile.dpiStage);
    report[49] = 0x01;
    // The sum covers bytes 3..49, including the 0x01 at byte 49, and is stored in bytes 50 and 51;
    // bytes 52..55 stay zero.
    WriteChecksum(report, kPayloadStart, 50);
    return report;
}

Report BuildLightingReport(const ProfileRecord& profile) {
    Report report = NewReport(ReportCommand::Lighting, kLightingReportLength);
    const std::uint8_t sleepTimer = LowByte(profile.sleepTimer);
    const bool effectUsesBrightness = profile.lightMode == 1 || profile.lightMode == 9;
    report[3] = LightingEffectByte(profile.lightMode);
    // The sleep timer byte is split across two bytes: its high nibble joins the speed in byte 4,
    // and its low nibble fills the high half of byte 5. For example, 0x25 puts 0x20 in byte 4 and
    // 0x50 in byte 5.
    report[4] = static_cast<std::uint8_t>((sleepTimer & 0xF0) | LightingSpeedByte(profile.breathSpeed));
    report[5] = static_cast<std::uint8_t>(LowByte(sleepTimer * 16) |
                                          (effectUsesBrightness ? LowByte(profile.brightness) : 0x08));
    PutRgb(report, 6, profile.lightColor);
    report[9] = LowByte(profile.lightOffTimer);
    report[10] = LowByte(profile.keyDebounce);
    WriteChecksum(report, kPayloadStart, 11);
    return report;
}

Report BuildPollingRateReport(const ProfileRecord& profile) {
    constexpr std::array<std::uint8_t, 4> kCodes{0x08, 0x04, 0x02, 0x01};
    constexpr std::uint8_t kUnknownRateCode = 0x02;
    Report report = NewReport(ReportCommand::PollingRate, kPollingRateReportLength);
    // Rates 0..3 select 0x08, 0x04, 0x02 or 0x01, and any other value sends 0x02. Byte 4 is the
    // complement, so 0x08 is paired with 0xF7.
    const bool known = profile.pollingRate >= 0 && profile.pollingRate < static_cast<int>(kCodes.size());
    const std::uint8_t code = known ? kCodes[static_cast<std::size_t>(profile.pollingRate)] : kUnknownRateCode;
    report[3] = code;
    report[4] = static_cast<std::uint8_t>(~code);
    return report;
}

Report BuildButtonReport(const ProfileRecord& profile) {
    Report report = NewReport(ReportCommand::Buttons, kButtonReportLength);
    const bool keepsLeftClick = HasLeftClick(profile);
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        // Only entry 0 is replaced, and only when no button in the profile does a left click. The
        // triples fill bytes 3..56, just before the checksum.
        const ButtonCode bytes =
            entry == 0 && !keepsLeftClick ? kButtonCodes[kKindLeftClick] : EncodeButton(profile.buttons[entry], entry);
        std::copy(bytes.begin(), bytes.end(), report.begin() + static_cast<std::ptrdiff_t>(kPayloadStart + 3 * entry));
    }
    WriteChecksum(report, kPayloadStart, 57);
    return report;
}

Report BuildMacroReport(const ProfileRecord& profile, int buttonNumber) {
    // at throws std::out_of_range for a number outside the array; 0 is included, since it wraps to
    // the largest size_t.
    const ButtonSlot& slot = profile.buttons.at(static_cast<std::size_t>(buttonNumber - 1));
    Report report = NewReport(ReportCommand::Macro, kMacroReportLength, LowByte(buttonNumber));
    report[3] = LowByte(slot.macroRepeatMode);
    report[4] = report[5] = report[6] = LowByte(slot.macroExtra);
    // A loop count whose low byte is 0 is sent as 1.
    report[7] = LowByte(slot.macroLoopCount) == 0 ? 1 : LowByte(slot.macroLoopCount);

    // A count beyond the event array (only in damaged or foreign data) sends the whole array.
    const std::size_t eventCount = std::min<std::size_t>(slot.macroEventCount, kMacroEventCapacity);
    const std::vector<MacroPair> pairs = EncodeMacroPairs(std::span(slot.macroEvents).first(eventCount));
    // Pairs take two bytes each from byte 29, so 50 pairs end at byte 128 and the checksum fills
    // the last two bytes, 129 and 130.
    report[kMacroPairCountByte] = static_cast<std::uint8_t>(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        report[kMacroFirstPairByte + 2 * i] = pairs[i].timing;
        report[kMacroFirstPairByte + 2 * i + 1] = pairs[i].key;
    }
    WriteChecksum(report, kPayloadStart, 129);
    return report;
}

std::vector<Report> FullApplyReports(const ProfileRecord& profile) {
    std::vector<Report> reports{BuildFullResendReport(), BuildDpiReport(profile), BuildLightingReport(profile),
                                BuildPollingRateReport(profile), BuildButtonReport(profile)};
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        // Only buttons assigned a macro get a macro report, in ascending entry order.
        if (profile.buttons[entry].assignment == kKindMacro) {
            reports.push_back(BuildMacroReport(profile, static_cast<int>(entry + 1)));
        }
    }
    return reports;
}

}  // namespace orvex
