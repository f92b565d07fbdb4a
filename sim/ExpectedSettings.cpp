#include "sim/ExpectedSettings.h"

#include <algorithm>
#include <utility>

namespace orvex::sim {
namespace {

constexpr std::uint8_t Low(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

ColourBytes ColourOf(std::uint32_t recordColour) {
    return {Low(recordColour), Low(recordColour >> 8), Low(recordColour >> 16)};
}

// ---- DPI -------------------------------------------------------------------------------------

// The sensor takes 50 DPI steps up to slider unit 200 and 100 DPI steps above; its code for
// unit v is (100 v - 1) / 85, except that unit 6 is code 6.
std::uint8_t LowerRangeCode(int unit) { return static_cast<std::uint8_t>(unit == 6 ? 6 : (100 * unit - 1) / 85); }

struct SensorSetting {
    std::uint8_t code = 0;
    std::uint8_t rangeFlag = 0;
};

// Units 201..220 reuse the codes of 101..120 with the range flag; 221..300 the codes of
// 121..200 without it; 301..340 every second code of 200..220 with it. The program clamps a
// stored value into 0..340 before sending it.
SensorSetting SensorSettingOf(int storedUnit) {
    const int unit = std::clamp(storedUnit, 0, 340);
    if (unit == 0) {
        return {};
    }
    if (unit <= 200) {
        return {LowerRangeCode(unit), 0};
    }
    if (unit <= 220) {
        return {LowerRangeCode(unit - 100), 1};
    }
    if (unit <= 300) {
        return {LowerRangeCode(unit - 100), 0};
    }
    const int shared = 200 + (unit - 300) / 2;
    return {shared <= 200 ? LowerRangeCode(shared) : LowerRangeCode(shared - 100), 1};
}

DpiSettings DpiOf(const ProfileRecord& profile) {
    DpiSettings dpi;
    dpi.angleSnap = Low(profile.angleSnap);
    dpi.rippleControl = Low(profile.rippleControl);
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        const auto bit = static_cast<std::uint8_t>(1u << stage);
        if (profile.dpiEnabled[stage] == 1) {
            dpi.enabledStages |= bit;
        }
        if (std::clamp(profile.dpiValue[stage], 0, 340) > 220) {
            dpi.upperRangeMask |= bit;
        }
        const SensorSetting sensor = SensorSettingOf(profile.dpiValue[stage]);
        dpi.sensorCode[stage] = sensor.code;
        dpi.rangeFlag[stage] = sensor.rangeFlag;
        dpi.colour[stage] = ColourOf(profile.dpiColor[stage]);
    }
    dpi.currentStage = Low(profile.dpiStage + 1);
    return dpi;
}

// ---- Lighting, polling rate --------------------------------------------------------------------

LightingSettings LightingOf(const ProfileRecord& profile) {
    const bool takesBrightness = profile.lightMode == 1 || profile.lightMode == 9;
    return {
        .effect = static_cast<std::uint8_t>(profile.lightMode & 0x0F),
        .sleepTimer = Low(profile.sleepTimer),
        .speedCode = static_cast<std::uint8_t>((9 - profile.breathSpeed) & 0x0F),
        .brightness = takesBrightness ? static_cast<std::uint8_t>(profile.brightness & 0x0F) : std::uint8_t{8},
        .colour = ColourOf(profile.lightColor),
        .lightOffTimer = Low(profile.lightOffTimer),
        .keyDebounce = Low(profile.keyDebounce),
    };
}

// 1000, 500, 250 and 125 Hz; an index the program does not know is sent as 500 Hz.
std::uint8_t PollingCodeOf(std::int32_t index) {
    switch (index) {
        case 0: return 8;
        case 1: return 4;
        case 2: return 2;
        case 3: return 1;
        default: return 2;
    }
}

// ---- Buttons -----------------------------------------------------------------------------------

struct FunctionCode {
    std::uint8_t kind;
    ButtonCode code;
};

// The code of every function the mouse's buttons can perform, by the assignment kind the
// program stores. A key combination is 0x11, the modifiers (Ctrl 1, Shift 2, Alt 4, Windows 8)
// and the key's usage; a kind without a row leaves the button without a function (00 00 00).
constexpr FunctionCode kFunctionCodes[] = {
    {0, {0x01, 0, 0}},          {1, {0x02, 0, 0}},          {2, {0x03, 0, 0}},
    {3, {0x04, 0, 0}},          {4, {0x06, 0, 0}},          {5, {0x05, 0, 0}},
    {6, {0x0D, 0, 0}},          {7, {0x0E, 0, 0}},          {8, {0x0F, 0, 0}},
    {9, {0x07, 0, 0}},          {10, {0x08, 0, 0}},         {11, {0x09, 0, 0}},
    {12, {0x0A, 0, 0}},         {13, {0x0B, 0, 0}},         {14, {0x0C, 0, 0}},
    {16, {0x11, 0, 0}},         {17, {0x12, 0, 0}},         {19, {0x13, 0, 0}},
    {21, {0x2B, 0, 0}},         {22, {0x10, 0x00, 0x09}},   {23, {0x29, 0x00, 0x03}},
    {32, {0x11, 0x01, 0x1B}},   {33, {0x11, 0x01, 0x06}},   {34, {0x11, 0x01, 0x19}},
    {35, {0x11, 0x01, 0x12}},   {36, {0x11, 0x01, 0x16}},   {37, {0x11, 0x01, 0x09}},
    {38, {0x11, 0x01, 0x1C}},   {39, {0x11, 0x01, 0x1D}},   {40, {0x11, 0x01, 0x04}},
    {41, {0x11, 0x01, 0x13}},   {42, {0x11, 0x04, 0x3D}},   {43, {0x11, 0x04, 0x2B}},
    {44, {0x11, 0x08, 0x07}},   {45, {0x11, 0x08, 0x15}},   {46, {0x11, 0x08, 0x0F}},
    {47, {0x11, 0x01, 0x11}},   {48, {0x11, 0x01, 0x2E}},   {49, {0x11, 0x01, 0x2D}},
    {50, {0x11, 0x0A, 0x16}},   {54, {0x34, 0, 0}},         {55, {0x35, 0, 0}},
    {56, {0x36, 0, 0}},         {64, {0x15, 0, 0}},         {65, {0x18, 0, 0}},
    {66, {0x19, 0, 0}},         {67, {0x16, 0, 0}},         {68, {0x17, 0, 0}},
    {69, {0x1B, 0, 0}},         {70, {0x1C, 0, 0}},         {71, {0x1A, 0, 0}},
    {80, {0x25, 0, 0}},         {81, {0x11, 0x03, 0x12}},   {82, {0x20, 0, 0}},
    {83, {0x21, 0, 0}},         {84, {0x22, 0, 0}},         {85, {0x24, 0, 0}},
    {86, {0x26, 0, 0}},         {87, {0x1E, 0, 0}},         {88, {0x1D, 0, 0}},
    {89, {0x23, 0, 0}},         {112, {0x28, 0, 0}},        {115, {0x14, 0, 0}},
    {121, {0x3C, 0, 0}},
};
static_assert(std::size(kFunctionCodes) == 64);

ButtonCode ButtonCodeOf(const ButtonSlot& slot, std::size_t entry) {
    if (slot.assignment == kKindShortcut) {
        return {0x11, slot.shortcutModifiers, slot.shortcutKey};
    }
    if (slot.assignment == kKindMacro) {
        return {0x12, 0x00, static_cast<std::uint8_t>(entry + 1)};
    }
    const auto* found = std::ranges::find(kFunctionCodes, slot.assignment, &FunctionCode::kind);
    return found == std::end(kFunctionCodes) ? ButtonCode{} : found->code;
}

// ---- Macros ------------------------------------------------------------------------------------

constexpr std::size_t kMaxPairs = 50;
constexpr std::size_t kMaxLongDelays = 10;

// A pair's timing byte counts tenths of the delay (half up) with bit 0 always set and bit 7
// marking a release. A delay above 1270 ms keeps only its rest below 200 ms (1 ms when none)
// and adds a pair of whole 200 ms steps with key 0x03, for the first ten such delays and only
// while every later event keeps room for its own pair.
MacroProgram MacroOf(const ButtonSlot& slot) {
    MacroProgram macro;
    macro.repeatMode = Low(slot.macroRepeatMode);
    macro.extra.fill(Low(slot.macroExtra));
    macro.loopCount = Low(slot.macroLoopCount) == 0 ? std::uint8_t{1} : Low(slot.macroLoopCount);
    const std::size_t eventCount = std::min<std::size_t>(slot.macroEventCount, kMacroEventCapacity);
    const auto tenths = [](unsigned milliseconds) { return static_cast<std::uint8_t>((milliseconds + 5) / 10); };
    std::size_t longDelays = 0;
    for (std::size_t i = 0; i < eventCount; ++i) {
        const MacroEvent& event = slot.macroEvents[i];
        const std::uint8_t release = event.action == kActionPressed ? 0x00 : 0x80;
        const unsigned delay = event.delay;
        if (delay <= 1270) {
            macro.pairs.push_back({static_cast<std::uint8_t>(tenths(std::max(delay, 1u)) | 0x01 | release), event.code});
            continue;
        }
        const unsigned rest = delay % 200 == 0 ? 1 : delay % 200;
        macro.pairs.push_back({static_cast<std::uint8_t>(tenths(rest) | 0x01 | release), event.code});
        const std::size_t laterEvents = eventCount - i - 1;
        if (longDelays < kMaxLongDelays && macro.pairs.size() + 1 + laterEvents <= kMaxPairs) {
            macro.pairs.push_back({Low(delay / 200), 0x03});
            ++longDelays;
        }
    }
    return macro;
}

}  // namespace

MouseSettings SettingsOfProfile(const ProfileRecord& profile) {
    MouseSettings settings;
    settings.dpi = DpiOf(profile);
    settings.lighting = LightingOf(profile);
    settings.pollingCode = PollingCodeOf(profile.pollingRate);
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        const ButtonSlot& slot = profile.buttons[entry];
        settings.buttons[entry] = ButtonCodeOf(slot, entry);
        if (slot.assignment == kKindMacro) {
            settings.macros[entry] = MacroOf(slot);
        }
    }
    return settings;
}

MouseSettings FactorySettings() {
    ProfileRecord profile{};
    ApplyDefaults(profile);
    return SettingsOfProfile(profile);
}

}  // namespace orvex::sim
