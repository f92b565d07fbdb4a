#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/model/ProfileRecord.h"

namespace orvex {

// The rules a profile must keep before the program takes it in from outside (an exchange file,
// the profile store) or sends it: every setting the mouse is sent within the range the program
// and the mouse give it, and a left click on some button.

// The buttons the left-click rule looks at: entries 0..15, the buttons a user can click with.
inline constexpr std::size_t kLeftClickRuleButtons = 16;

// Whether some button among the rule's still does a left click once button (0-based) takes kind.
bool KeepsALeftClick(const ProfileRecord& profile, std::size_t button, std::uint8_t kind);

// Whether some button among the rule's does a left click. Without one the mouse cannot click,
// not even to undo what made it so.
bool HasLeftClick(const ProfileRecord& profile);

// A setting whose stored value lies outside the range the program and the mouse give it.
struct OutOfRangeValue {
    std::string_view setting;  // in words: "polling rate", "function of button"
    int number = 0;            // the stage or button it belongs to (1-based), 0 for none
    std::int64_t value = 0;

    bool operator==(const OutOfRangeValue&) const = default;
};

// The setting and its value in words: "polling rate = 7", "function of button 4 = 200".
std::string Describe(const OutOfRangeValue& found);

// How a profile record stands against the rules. The ranges, all inclusive:
// - lift-off distance, move mode, ripple control, angle snap: 0..1;
// - each DPI stage's value 0..340 (0 no stage; what the DPI report can encode) and its in-use
//   flag 0..1, with at least one stage in use (in use and a value above 0); the current stage
//   0..7;
// - brightness and lighting effect 0..15 (the report's four bits); lighting speed 0..9 (the
//   report's four bits carry 9 minus it); sleep timer, light-off timer and key debounce 0..255
//   (one report byte each);
// - polling rate 0..8: an index 0..3, or the mouse's own value 1..8 as a Bluetooth status stores
//   it;
// - for each of the mouse's 18 buttons a function of the button report's code table; for a key
//   combination its modifier bits 0..15, for a macro its repeat mode 0..2 and its loop count
//   0..255 (0 plays once).
// Macro event counts are not looked at: where a record enters they are cut to the events
// (ClampEventCounts).
struct ProfileFindings {
    std::vector<OutOfRangeValue> outOfRange;  // in record order
    bool leftClickMissing = false;

    [[nodiscard]] bool Sound() const { return outOfRange.empty() && !leftClickMissing; }
};

ProfileFindings CheckProfile(const ProfileRecord& profile);

// Mends a record of a damaged store so that it keeps the rules, and returns what it found
// before: every value out of range takes its factory value (a DPI part without a stage in use
// is the factory one as a whole), and when no button does a left click, button 1 gets its
// factory function back, the left click.
ProfileFindings MendProfile(ProfileRecord& profile);

}  // namespace orvex
