#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "device/model/ProfileRecord.h"

namespace orvex::test {

// A profile with the factory settings, on the heap like the program's records.
inline std::unique_ptr<ProfileRecord> DefaultProfile() {
    auto profile = std::make_unique<ProfileRecord>();
    ApplyDefaults(*profile);
    return profile;
}

// Assigns a macro of events to button buttonNumber (1..18), played once.
inline void AssignMacro(ProfileRecord& profile, int buttonNumber, std::initializer_list<MacroEvent> events) {
    ButtonSlot& slot = profile.buttons[static_cast<std::size_t>(buttonNumber - 1)];
    slot.assignment = kKindMacro;
    slot.macroLoopCount = 1;
    std::copy(events.begin(), events.end(), slot.macroEvents.begin());
    slot.macroEventCount = static_cast<std::uint16_t>(events.size());
}

// The macro of the settings-report example: A pressed for 20 ms, released for 1500 ms.
inline constexpr std::initializer_list<MacroEvent> kExampleMacro{{0x04, kActionPressed, 20},
                                                                 {0x04, kActionReleased, 1500}};

}  // namespace orvex::test
