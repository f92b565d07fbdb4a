/*
 * Checks profile records against the program's and the mouse's ranges and rules, and mends records
 * that break them. ForEachRangedValue walks every ranged value in record order. CheckProfile gives
 * it a callback that collects findings, and MendProfile gives it one that writes factory values,
 * so both agree on what is out of range. The factory record is built on first use and shared.
 * MendProfile checks first and returns what it found before mending.
 */
#include "device/model/ProfileChecks.h"

#include <algorithm>
#include <memory>
#include <span>

#include "device/model/DpiUnits.h"
#include "device/model/SettingsReports.h"

namespace orvex {
namespace {

constexpr std::int64_t kHighestFlag = 1;
constexpr std::int64_t kHighestNibble = 15;
constexpr std::int64_t kHighestByte = 255;
constexpr std::int64_t kHighestLightingSpeed = 9;
constexpr std::int64_t kHighestPollingRate = 8;
constexpr std::int64_t kHighestRepeatMode = 2;
constexpr std::int64_t kHighestStageIndex = kDpiStageCount - 1;

// The factory settings, beside which a damaged record is mended.
const ProfileRecord& FactoryProfile() {
    // make_unique value-initialises the record, so the fields ApplyDefaults leaves alone stay
    // zero. The function-local static is built once, on the first call.
    static const std::unique_ptr<const ProfileRecord> factory = [] {
        auto record = std::make_unique<ProfileRecord>();
        ApplyDefaults(*record);
        return std::unique_ptr<const ProfileRecord>(std::move(record));
    }();
    return *factory;
}

// Calls check(setting, number, value, factoryValue, inRange) for every value of profile that has
// a range, with the same value of factory; value refers into profile, so that a check given a
// record it may change can mend it. A button's key combination and macro settings are looked at
// only while it holds that function.
template <class Record, class Check>
void ForEachRangedValue(Record& profile, const ProfileRecord& factory, Check&& check) {
    // Turns an inclusive range into the inRange flag. value stays a reference, const or not as
    // Record is, so only a callback given a mutable record can write through it. Brightness 16
    // against 0..15 reports false.
    const auto within = [&check](std::string_view setting, int number, auto& value, auto factoryValue,
                                 std::int64_t lowest, std::int64_t highest) {
        check(setting, number, value, factoryValue, value >= lowest && value <= highest);
    };
    within("lift-off distance", 0, profile.liftOffDistance, factory.liftOffDistance, 0, kHighestFlag);
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        const int number = static_cast<int>(stage + 1);
        // A value of 0 is in range and means no stage; whether some stage is usable is checked
        // afterwards by HasStageInUse.
        within("value of DPI stage", number, profile.dpiValue[stage], factory.dpiValue[stage], 0, kEncodableStageMax);
        within("use of DPI stage", number, profile.dpiEnabled[stage], factory.dpiEnabled[stage], 0, kHighestFlag);
    }
    within("brightness", 0, profile.brightness, factory.brightness, 0, kHighestNibble);
    within("lighting speed", 0, profile.breathSpeed, factory.breathSpeed, 0, kHighestLightingSpeed);
    within("sleep timer", 0, profile.sleepTimer, factory.sleepTimer, 0, kHighestByte);
    within("light-off timer", 0, profile.lightOffTimer, factory.lightOffTimer, 0, kHighestByte);
    within("current DPI stage", 0, profile.dpiStage, factory.dpiStage, 0, kHighestStageIndex);
    within("polling rate", 0, profile.pollingRate, factory.pollingRate, 0, kHighestPollingRate);
    within("move mode", 0, profile.moveMode, factory.moveMode, 0, kHighestFlag);
    within("ripple control", 0, profile.rippleControl, factory.rippleControl, 0, kHighestFlag);
    within("angle snap", 0, profile.angleSnap, factory.angleSnap, 0, kHighestFlag);
    within("lighting effect", 0, profile.lightMode, factory.lightMode, 0, kHighestNibble);
    within("key debounce", 0, profile.keyDebounce, factory.keyDebounce, 0, kHighestByte);
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        auto& slot = profile.buttons[entry];
        const ButtonSlot& factorySlot = factory.buttons[entry];
        const int number = static_cast<int>(entry + 1);
        check("function of button", number, slot.assignment, factorySlot.assignment, IsButtonKind(slot.assignment));
        // This runs after the function's own check, so while mending it reads the already mended
        // function. Key combination and macro settings of a button holding another function are
        // not looked at.
        if (slot.assignment == kKindShortcut) {
            within("key combination modifiers of button", number, slot.shortcutModifiers,
                   factorySlot.shortcutModifiers, 0, kHighestNibble);
        } else if (slot.assignment == kKindMacro) {
            within("macro repeat mode of button", number, slot.macroRepeatMode, factorySlot.macroRepeatMode, 0,
                   kHighestRepeatMode);
            within("macro loop count of button", number, slot.macroLoopCount, factorySlot.macroLoopCount, 0,
                   kHighestByte);
        }
    }
}

// A stage the mouse can switch to: in use and with a resolution.
bool HasStageInUse(const ProfileRecord& profile) {
    for (std::size_t stage = 0; stage < kDpiStageCount; ++stage) {
        // Both conditions are needed: an enabled stage with value 0, or a valued stage with flag
        // 0, does not count.
        if (profile.dpiEnabled[stage] == 1 && profile.dpiValue[stage] > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads kind in place of the given button's assignment, so a caller can test a change before
// making it. If entry 0 holds the only left click, button 0 with kind 0 gives false. A button of
// 16 or more is never substituted.
bool KeepsALeftClick(const ProfileRecord& profile, std::size_t button, std::uint8_t kind) {
    for (std::size_t entry = 0; entry < kLeftClickRuleButtons; ++entry) {
        if ((entry == button ? kind : profile.buttons[entry].assignment) == kKindLeftClick) {
            return true;
        }
    }
    return false;
}

bool HasLeftClick(const ProfileRecord& profile) {
    // A left click on entries 16 or 17 does not count.
    return std::ranges::any_of(std::span(profile.buttons).first(kLeftClickRuleButtons),
                               [](const ButtonSlot& slot) { return slot.assignment == kKindLeftClick; });
}

std::string Describe(const OutOfRangeValue& found) {
    std::string text(found.setting);
    // Number 0 stands for no stage or button and is left out, giving "polling rate = 7".
    if (found.number > 0) {
        text += " " + std::to_string(found.number);
    }
    return text + " = " + std::to_string(found.value);
}

ProfileFindings CheckProfile(const ProfileRecord& profile) {
    ProfileFindings findings;
    ForEachRangedValue(profile, FactoryProfile(),
                       [&findings](std::string_view setting, int number, const auto& value, auto, bool inRange) {
                           if (!inRange) {
                               findings.outOfRange.push_back({setting, number, value});
                           }
                       });
    if (!HasStageInUse(profile)) {
        // Reported as a setting of its own, described as "DPI stages in use = 0".
        findings.outOfRange.push_back({"DPI stages in use", 0, 0});
    }
    findings.leftClickMissing = !HasLeftClick(profile);
    return findings;
}

ProfileFindings MendProfile(ProfileRecord& profile) {
    ProfileFindings findings = CheckProfile(profile);
    if (findings.Sound()) {
        return findings;
    }
    const ProfileRecord& factory = FactoryProfile();
    ForEachRangedValue(profile, factory, [](std::string_view, int, auto& value, auto factoryValue, bool inRange) {
        if (!inRange) {
            value = factoryValue;
        }
    });
    // Tested after the values are mended, since replaced flags or values may already bring a stage
    // into use. Otherwise the whole DPI part goes back to factory, colours and current stage
    // included.
    if (!HasStageInUse(profile)) {
        ApplyDpiDefaults(profile);
    }
    if (!HasLeftClick(profile)) {
        // The whole slot is restored, macro fields included. Factory entry 0 is a left click, so
        // the rule holds afterwards.
        profile.buttons[0] = factory.buttons[0];
    }
    return findings;
}

}  // namespace orvex
