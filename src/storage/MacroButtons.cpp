/*
 * Keeps the macro copies held in profile buttons in step with the macro library, matching buttons
 * to library macros by name through FindName. AssignMacro fills one button from a library
 * position, while RelinkMacroButtons and ResetButtonsOfMissingMacros walk buttons 0..11 and
 * refresh or empty them through the shared CopyMacro and ResetButton.
 */
#include "storage/MacroButtons.h"

#include <optional>

#include "device/model/TextField.h"
#include "storage/RecordNames.h"

namespace orvex::storage {
namespace {

// The buttons whose macros follow the library.
constexpr std::size_t kRelinkedButtons = 12;

void CopyMacro(const MacroRecord& macro, ButtonSlot& slot) {
    // The cast keeps only the low 16 bits, so an eventCount of 70000 would be stored as 4464.
    slot.macroEventCount = static_cast<std::uint16_t>(macro.eventCount);
    WriteTextField(slot.macroName, ReadTextField(macro.name));
    slot.macroEvents = macro.events;
}

// Empties the button at entry and gives it its factory function, with no library position.
void ResetButton(ButtonSlot& slot, std::size_t entry) {
    // Clearing the whole slot first drops the playback settings and the old macro name, so the
    // name no longer makes the button take part in a later relink.
    slot = ButtonSlot{};
    slot.assignment = DefaultAssignment(entry);
    slot.macroIndex = -1;
}

}  // namespace

void AssignMacro(ButtonSlot& slot, const MacroLibrary& macros, std::size_t position, MacroPlayback playback) {
    slot.macroRepeatMode = playback.repeatMode;
    slot.macroLoopCount = playback.loopCount;
    slot.macroIndex = static_cast<std::int32_t>(position);
    CopyMacro(macros.At(position), slot);
    slot.assignment = kKindMacro;
}

bool RelinkMacroButtons(ProfileRecord& profile, const MacroLibrary& macros) {
    bool tookPart = false;
    for (std::size_t entry = 0; entry < kRelinkedButtons; ++entry) {
        ButtonSlot& slot = profile.buttons[entry];
        const std::u16string name = ReadTextField(slot.macroName);
        // A button of another kind that still carries a macro name takes part too; when its macro
        // is found it gets the events and name but keeps its kind.
        if (slot.assignment != kKindMacro && name.empty()) {
            continue;
        }
        tookPart = true;
        if (const std::optional<std::size_t> found = FindName(macros, name)) {
            CopyMacro(macros.At(*found), slot);
        } else {
            ResetButton(slot, entry);
        }
    }
    return tookPart;
}

std::size_t ResetButtonsOfMissingMacros(RecordList<ProfileRecord>& profiles, const MacroLibrary& macros) {
    std::size_t reset = 0;
    for (std::size_t index = 0; index < profiles.Size(); ++index) {
        ProfileRecord& profile = profiles.At(index);
        for (std::size_t entry = 0; entry < kRelinkedButtons; ++entry) {
            ButtonSlot& slot = profile.buttons[entry];
            // Only macro buttons are checked here, so a leftover name on a button of another kind
            // stays as it is.
            if (slot.assignment == kKindMacro && !FindName(macros, ReadTextField(slot.macroName))) {
                ResetButton(slot, entry);
                ++reset;
            }
        }
    }
    return reset;
}

}  // namespace orvex::storage
