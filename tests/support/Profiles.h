#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "device/model/ProfileRecord.h"
#include "device/model/RecordImage.h"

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

// Takes every function off every button: a profile with which the mouse could not click.
inline void TurnEveryButtonOff(ProfileRecord& profile) {
    for (ButtonSlot& slot : profile.buttons) {
        slot.assignment = kKindButtonOff;
    }
}

// The bytes of a profile file holding profile.
inline std::string ProfileFileBytes(const ProfileRecord& profile) {
    const auto image = ImageOf(profile);
    return {reinterpret_cast<const char*>(image.data()), image.size()};
}

// count bytes of a fixed pseudo-random sequence, as a file holds them that the program never
// wrote.
inline std::string RandomBytes(std::size_t count) {
    std::mt19937 random(2024);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

}  // namespace orvex::test
