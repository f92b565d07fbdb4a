#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/model/MacroRecord.h"

namespace orvex {

// Assignment kinds of a button that the program itself gives meaning to; the full list of
// kinds and what each sends lives with the button report and the assignment menu.
inline constexpr std::uint8_t kKindButtonOff = 0;
inline constexpr std::uint8_t kKindLeftClick = 1;
inline constexpr std::uint8_t kKindShortcut = 16;
inline constexpr std::uint8_t kKindMacro = 17;

// Modifier bits of a shortcut assignment.
inline constexpr std::uint8_t kModifierCtrl = 1u << 0;
inline constexpr std::uint8_t kModifierShift = 1u << 1;
inline constexpr std::uint8_t kModifierAlt = 1u << 2;
inline constexpr std::uint8_t kModifierWindows = 1u << 3;

// One button's assignment, 1272 bytes, with its own copy of an assigned macro.
struct ButtonSlot {
    std::uint8_t buttonIndex = 0;        // 0-based position, equal to the entry's index
    std::uint8_t assignment = 0;         // assignment kind
    std::uint8_t reserved2 = 0;
    std::uint8_t shortcutKey = 0;        // keyboard usage of a shortcut
    std::array<std::uint8_t, 3> reserved4{};  // cleared with shortcutKey on a first shortcut
    std::uint8_t shortcutModifiers = 0;  // kModifier* bits
    std::uint16_t reserved8 = 0;
    std::uint16_t reserved10 = 0;
    std::int32_t macroRepeatMode = 0;    // 0..2
    std::array<char16_t, kMacroNameUnits> macroName{};
    std::int32_t macroLoopCount = 0;     // 1..255; 0 is sent as 1
    std::uint16_t macroEventCount = 0;   // valid entries of macroEvents
    std::array<std::uint8_t, 1002> reserved70{};
    std::int32_t macroIndex = 0;         // library position of the source macro, -1 none
    std::int32_t reserved1076 = 0;
    std::int32_t reserved1080 = 0;
    std::int32_t macroExtra = 0;         // low byte sent three times in the macro report
    MacroEvents macroEvents{};
};

static_assert(sizeof(ButtonSlot) == 1272);
static_assert(offsetof(ButtonSlot, buttonIndex) == 0);
static_assert(offsetof(ButtonSlot, assignment) == 1);
static_assert(offsetof(ButtonSlot, reserved2) == 2);
static_assert(offsetof(ButtonSlot, shortcutKey) == 3);
static_assert(offsetof(ButtonSlot, reserved4) == 4);
static_assert(offsetof(ButtonSlot, shortcutModifiers) == 7);
static_assert(offsetof(ButtonSlot, reserved8) == 8);
static_assert(offsetof(ButtonSlot, reserved10) == 10);
static_assert(offsetof(ButtonSlot, macroRepeatMode) == 12);
static_assert(offsetof(ButtonSlot, macroName) == 16);
static_assert(offsetof(ButtonSlot, macroLoopCount) == 64);
static_assert(offsetof(ButtonSlot, macroEventCount) == 68);
static_assert(offsetof(ButtonSlot, reserved70) == 70);
static_assert(offsetof(ButtonSlot, macroIndex) == 1072);
static_assert(offsetof(ButtonSlot, reserved1076) == 1076);
static_assert(offsetof(ButtonSlot, reserved1080) == 1080);
static_assert(offsetof(ButtonSlot, macroExtra) == 1084);
static_assert(offsetof(ButtonSlot, macroEvents) == 1088);

inline constexpr std::size_t kDpiStageCount = 8;
inline constexpr std::size_t kButtonSlotCount = 24;
// Entries 0..17 are the mouse's buttons (button number = entry + 1); the rest are never used.
inline constexpr std::size_t kMouseButtonCount = 18;
inline constexpr std::size_t kProfileNameUnits = 100;

// One profile: everything the program can set on the mouse, 32992 bytes. Its byte image is the
// file format of the profile store and of exported profiles, so every field keeps its offset.
struct ProfileRecord {
    std::array<char16_t, kProfileNameUnits> name{};
    std::array<char16_t, 500> reservedText1{};
    std::array<char16_t, 500> reservedText2{};
    std::int32_t reserved2200 = 0;
    std::int32_t reserved2204 = 0;
    std::uint8_t reserved2208 = 0;
    std::array<std::uint8_t, 3> reserved2209{};
    std::int32_t reserved2212 = 0;
    std::array<std::int32_t, 2> reserved2216{};
    std::int32_t reserved2224 = 0;      // compared with the DPI section, never sent
    std::int32_t liftOffDistance = 0;   // 0 or 1
    std::int32_t reserved2232 = 0;      // compared with the DPI section, never sent
    std::array<std::int32_t, 2> reserved2236{};
    std::array<std::int32_t, kDpiStageCount> dpiValue{};       // slider units, 0 = no stage
    std::array<std::int32_t, kDpiStageCount> dpiValueSpare{};  // compared, never sent or shown
    std::array<std::int32_t, kDpiStageCount> dpiEnabled{};     // 1 = stage in use
    std::int32_t brightness = 0;
    std::int32_t breathSpeed = 0;       // the report carries 9 minus this value
    std::int32_t sleepTimer = 0;
    std::int32_t lightOffTimer = 0;     // shown as value x 0.5 in the sleep timer's unit
    std::int32_t dpiStage = 0;          // current stage, 0-based
    std::int32_t pollingRate = 0;       // index 0..3: 125, 250, 500, 1000 Hz
    std::int32_t moveMode = 0;          // stored only
    std::int32_t rippleControl = 0;
    std::int32_t angleSnap = 0;
    std::int32_t reserved2376 = 0;
    std::int32_t lightMode = 0;         // lighting effect index
    std::int32_t lightModeBle = 0;      // effect chosen for Bluetooth; compared, never sent
    std::uint8_t reserved2388 = 0;
    std::array<std::uint8_t, 3> reserved2389{};
    std::int32_t keyDebounce = 0;       // units of 2 ms
    std::uint32_t lightColor = 0;       // bytes R, G, B, 0 in memory order
    std::array<std::uint32_t, kDpiStageCount> dpiColor{};
    std::array<std::uint32_t, kDpiStageCount> spareColor{};  // stored only
    std::array<ButtonSlot, kButtonSlotCount> buttons{};
};

static_assert(sizeof(ProfileRecord) == 32992);
static_assert(offsetof(ProfileRecord, name) == 0);
static_assert(offsetof(ProfileRecord, reservedText1) == 200);
static_assert(offsetof(ProfileRecord, reservedText2) == 1200);
static_assert(offsetof(ProfileRecord, reserved2200) == 2200);
static_assert(offsetof(ProfileRecord, reserved2204) == 2204);
static_assert(offsetof(ProfileRecord, reserved2208) == 2208);
static_assert(offsetof(ProfileRecord, reserved2209) == 2209);
static_assert(offsetof(ProfileRecord, reserved2212) == 2212);
static_assert(offsetof(ProfileRecord, reserved2216) == 2216);
static_assert(offsetof(ProfileRecord, reserved2224) == 2224);
static_assert(offsetof(ProfileRecord, liftOffDistance) == 2228);
static_assert(offsetof(ProfileRecord, reserved2232) == 2232);
static_assert(offsetof(ProfileRecord, reserved2236) == 2236);
static_assert(offsetof(ProfileRecord, dpiValue) == 2244);
static_assert(offsetof(ProfileRecord, dpiValueSpare) == 2276);
static_assert(offsetof(ProfileRecord, dpiEnabled) == 2308);
static_assert(offsetof(ProfileRecord, brightness) == 2340);
static_assert(offsetof(ProfileRecord, breathSpeed) == 2344);
static_assert(offsetof(ProfileRecord, sleepTimer) == 2348);
static_assert(offsetof(ProfileRecord, lightOffTimer) == 2352);
static_assert(offsetof(ProfileRecord, dpiStage) == 2356);
static_assert(offsetof(ProfileRecord, pollingRate) == 2360);
static_assert(offsetof(ProfileRecord, moveMode) == 2364);
static_assert(offsetof(ProfileRecord, rippleControl) == 2368);
static_assert(offsetof(ProfileRecord, angleSnap) == 2372);
static_assert(offsetof(ProfileRecord, reserved2376) == 2376);
static_assert(offsetof(ProfileRecord, lightMode) == 2380);
static_assert(offsetof(ProfileRecord, lightModeBle) == 2384);
static_assert(offsetof(ProfileRecord, reserved2388) == 2388);
static_assert(offsetof(ProfileRecord, reserved2389) == 2389);
static_assert(offsetof(ProfileRecord, keyDebounce) == 2392);
static_assert(offsetof(ProfileRecord, lightColor) == 2396);
static_assert(offsetof(ProfileRecord, dpiColor) == 2400);
static_assert(offsetof(ProfileRecord, spareColor) == 2432);
static_assert(offsetof(ProfileRecord, buttons) == 2464);

// Writes the factory settings into record. Keeps the name, moveMode and the reserved bytes
// that have no factory value, so that a reset keeps them; a new record is zero-filled first.
void ApplyDefaults(ProfileRecord& record);

// The factory function of button entry (0-based); entries past the mouse's buttons are off.
std::uint8_t DefaultAssignment(std::size_t entry);

// Writes the factory DPI stages (values, spare values, enabled flags, colours) and selects
// the second stage; the DPI reset of the page restores exactly this part.
void ApplyDpiDefaults(ProfileRecord& record);

// Colour bytes of a record colour, which holds R, G, B, 0 in memory order.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

constexpr Rgb ToRgb(std::uint32_t recordColour) {
    return {static_cast<std::uint8_t>(recordColour), static_cast<std::uint8_t>(recordColour >> 8),
            static_cast<std::uint8_t>(recordColour >> 16)};
}

constexpr std::uint32_t FromRgb(Rgb rgb) {
    return static_cast<std::uint32_t>(rgb.red) | (static_cast<std::uint32_t>(rgb.green) << 8) |
           (static_cast<std::uint32_t>(rgb.blue) << 16);
}

}  // namespace orvex
