/*
 * Compares an edited record with the applied one section by section, giving the flags that choose
 * which reports an apply sends, and merges such flag sets. Scalar fields are compared with !=, and
 * arrays and event lists are compared as raw byte images.
 */
#include "device/model/SectionFlags.h"

#include <algorithm>

#include "device/model/RecordImage.h"

namespace orvex {
namespace {

// Whether two fields hold different bytes; records are compared as their images.
template <class Field>
bool Differs(const Field& left, const Field& right) {
    // The images are compared byte by byte, so arrays of any trivially copyable element need no
    // per-element operator.
    return !std::ranges::equal(ImageOf(left), ImageOf(right));
}

bool DpiDiffers(const ProfileRecord& e, const ProfileRecord& a) {
    // The two reserved words count as part of this section, so a change in either one resends the
    // DPI report.
    return e.dpiStage != a.dpiStage || e.reserved2224 != a.reserved2224 || e.reserved2232 != a.reserved2232 ||
           e.liftOffDistance != a.liftOffDistance || e.rippleControl != a.rippleControl ||
           e.angleSnap != a.angleSnap || e.dpiValue != a.dpiValue || e.dpiValueSpare != a.dpiValueSpare ||
           e.dpiEnabled != a.dpiEnabled || e.dpiColor != a.dpiColor;
}

bool LightingDiffers(const ProfileRecord& e, const ProfileRecord& a) {
    return e.lightMode != a.lightMode || e.lightModeBle != a.lightModeBle || e.breathSpeed != a.breathSpeed ||
           e.brightness != a.brightness || e.keyDebounce != a.keyDebounce || e.lightColor != a.lightColor ||
           e.sleepTimer != a.sleepTimer || e.lightOffTimer != a.lightOffTimer;
}

bool MacroDiffers(const ButtonSlot& e, const ButtonSlot& a) {
    return e.macroLoopCount != a.macroLoopCount || e.macroRepeatMode != a.macroRepeatMode ||
           e.macroExtra != a.macroExtra || Differs(e.macroEvents, a.macroEvents);
}

}  // namespace

SectionFlags SectionFlags::All() {
    SectionFlags flags{.dpi = true, .polling = true, .lighting = true, .buttons = true};
    flags.macro.fill(true);
    return flags;
}

SectionFlags& SectionFlags::operator|=(const SectionFlags& other) {
    dpi = dpi || other.dpi;
    polling = polling || other.polling;
    lighting = lighting || other.lighting;
    buttons = buttons || other.buttons;
    // This is an element-wise OR: a macro flag is set when either side has it set.
    for (std::size_t entry = 0; entry < macro.size(); ++entry) {
        macro[entry] = macro[entry] || other.macro[entry];
    }
    return *this;
}

bool SectionFlags::Any() const {
    return dpi || polling || lighting || buttons || std::ranges::any_of(macro, [](bool flag) { return flag; });
}

SectionFlags DetectChanges(const ProfileRecord& edited, const ProfileRecord& applied) {
    SectionFlags flags;
    flags.polling = edited.pollingRate != applied.pollingRate;
    flags.dpi = DpiDiffers(edited, applied);
    flags.lighting = LightingDiffers(edited, applied);
    // The whole button array is compared as bytes, macro fields included, so a change to any field
    // of any slot sets this flag.
    flags.buttons = Differs(edited.buttons, applied.buttons);
    // Each slot has its own macro flag, so only the macros of changed slots are sent again.
    for (std::size_t entry = 0; entry < kMouseButtonCount; ++entry) {
        flags.macro[entry] = MacroDiffers(edited.buttons[entry], applied.buttons[entry]);
    }
    return flags;
}

}  // namespace orvex
