#pragma once

#include <array>

#include "device/model/ProfileRecord.h"

namespace orvex {

// Which output reports an apply sends: one flag per settings section and one per mouse button
// for its macro report.
struct SectionFlags {
    bool dpi = false;       // report 0x04
    bool polling = false;   // report 0x06
    bool lighting = false;  // report 0x05
    bool buttons = false;   // report 0x08
    std::array<bool, kMouseButtonCount> macro{};  // report 0x09 of button entry i (button i + 1)

    // Every flag set: what a full apply sends.
    [[nodiscard]] static SectionFlags All();
    // Sets every flag that is set in other.
    SectionFlags& operator|=(const SectionFlags& other);
    // Whether some flag is set: an apply with these flags sends a report.
    [[nodiscard]] bool Any() const;
    bool operator==(const SectionFlags&) const = default;
};

// The sections whose fields differ between the edited record and the record last applied.
// Fields outside every section (the name, moveMode, spareColor, the reserved texts and words
// other than the two compared with the DPI section) never mark one.
[[nodiscard]] SectionFlags DetectChanges(const ProfileRecord& edited, const ProfileRecord& applied);

}  // namespace orvex
