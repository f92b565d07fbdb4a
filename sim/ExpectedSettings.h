#pragma once

#include "device/model/ProfileRecord.h"
#include "sim/MouseSettings.h"

namespace orvex::sim {

// What the mouse holds once a profile has been applied in full, worked out from the profile's
// fields with the mouse's own reading of the protocol (its sensor-code rule, its table of
// button codes, its macro timing rule), never through the program's report encoder: a fault
// in the encoder then shows as a difference instead of being made on both sides.
MouseSettings SettingsOfProfile(const ProfileRecord& profile);

// The settings the mouse leaves the factory with: those of a new profile.
MouseSettings FactorySettings();

}  // namespace orvex::sim
