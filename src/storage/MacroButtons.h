#pragma once

#include <cstddef>
#include <cstdint>

#include "device/model/MacroRecord.h"
#include "device/model/ProfileRecord.h"
#include "storage/MacroLibrary.h"
#include "storage/RecordList.h"

namespace orvex::storage {

// A button holds its own copy of the macro it plays: its name, the low 16 bits of its event
// count and all 46 events. The library position is only where the selection dialog starts.

// How a macro button plays its macro, as the selection dialog chose it.
struct MacroPlayback {
    std::int32_t repeatMode = 0;  // 0..2
    std::int32_t loopCount = 1;   // 1..255
};

// Copies the library macro at position of macros into slot with playback and makes slot a
// macro button.
void AssignMacro(ButtonSlot& slot, const MacroLibrary& macros, std::size_t position, MacroPlayback playback);

// Brings the macro buttons 0..11 of profile in line with the library after it was edited. A
// button takes part when it is a macro button or still carries a macro name; it takes the
// library macro of that name (ignoring case) - events, count, name - and keeps its kind,
// playback and library position; without such a macro it is emptied and gets its factory
// function back, with no library position. True when a button took part.
bool RelinkMacroButtons(ProfileRecord& profile, const MacroLibrary& macros);

// Resets, as RelinkMacroButtons does, each macro button 0..11 of profiles whose macro the library
// lacks (by name, ignoring case); every other button stays as it is. A program killed after it
// saved a changed library but before it saved the profiles that follow it leaves such buttons;
// the start mends them once both stores are loaded. Returns how many buttons were reset.
std::size_t ResetButtonsOfMissingMacros(RecordList<ProfileRecord>& profiles, const MacroLibrary& macros);

}  // namespace orvex::storage
