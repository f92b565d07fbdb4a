/*
 * Holds the factory values of a profile record and writes them in. ApplyDefaults sets each field
 * that has one and calls ApplyDpiDefaults for the DPI stages, which a DPI reset also uses on its
 * own.
 */
#include "device/model/ProfileRecord.h"

namespace orvex {
namespace {

// These are slider units: 16 is 800 DPI and 220 is 12000 DPI; the last two entries are 0, meaning
// no stage.
constexpr std::array<std::int32_t, kDpiStageCount> kDefaultDpiValues{16, 32, 48, 96, 128, 220, 0, 0};
constexpr std::array<std::int32_t, kDpiStageCount> kDefaultDpiEnabled{1, 1, 1, 1, 1, 1, 0, 0};
// Record colours hold R, G, B, 0 in memory order, so 0x0000FF is red.
constexpr std::array<std::uint32_t, kDpiStageCount> kDefaultDpiColours{
    0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0xFFFFFF, 0xFFFFFF};
constexpr std::array<std::uint32_t, kDpiStageCount> kDefaultSpareColours{
    0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0xFFFFFF, 0x0080FF};

// Factory function of each mouse button, by entry.
constexpr std::array<std::uint8_t, kMouseButtonCount> kDefaultAssignments{
    1, 2, 3, 10, 7, 8, 4, 5, 22, 0, 0, 0, 0, 0, 0, 0, 12, 11};

constexpr std::uint16_t kButtonReserved8Default = 562;
// A 0-based index: the second stage.
constexpr std::int32_t kDefaultSecondStage = 1;

}  // namespace

std::uint8_t DefaultAssignment(std::size_t entry) {
    // Entries 18 to 23 lie past the table and are off.
    return entry < kDefaultAssignments.size() ? kDefaultAssignments[entry] : kKindButtonOff;
}

void ApplyDpiDefaults(ProfileRecord& record) {
    record.dpiValue = kDefaultDpiValues;
    record.dpiValueSpare = kDefaultDpiValues;
    record.dpiEnabled = kDefaultDpiEnabled;
    record.dpiColor = kDefaultDpiColours;
    record.dpiStage = kDefaultSecondStage;
}

void ApplyDefaults(ProfileRecord& record) {
    record.reservedText1.fill(u'\0');
    record.reservedText2.fill(u'\0');

    record.reserved2200 = 420;
    record.reserved2204 = 3;
    record.reserved2208 = 0;
    record.reserved2212 = 6;
    record.reserved2224 = 0;
    record.liftOffDistance = 0;
    record.reserved2232 = 0;
    record.brightness = 8;
    record.breathSpeed = 6;
    record.sleepTimer = 10;
    record.lightOffTimer = 1;
    record.pollingRate = 3;
    record.rippleControl = 0;
    record.angleSnap = 0;
    record.reserved2376 = 1;
    record.lightMode = 7;
    record.lightModeBle = 3;
    record.reserved2388 = 1;
    record.keyDebounce = 4;
    record.lightColor = 0xFF0000;
    ApplyDpiDefaults(record);
    record.spareColor = kDefaultSpareColours;

    // Clears every slot, the six unused entries 18..23 included, before the loop fills in the
    // mouse's 18 buttons.
    record.buttons.fill(ButtonSlot{});
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        ButtonSlot& slot = record.buttons[entry];
        slot.buttonIndex = static_cast<std::uint8_t>(entry);
        slot.assignment = DefaultAssignment(entry);
        slot.reserved8 = kButtonReserved8Default;
        // -1 means no library macro.
        slot.macroIndex = -1;
        slot.reserved1076 = -1;
    }
}

}  // namespace orvex
