/*
 * Counts a macro's storage units over its valid events.
 */
#include "device/model/MacroRecord.h"

#include <algorithm>

namespace orvex {

int CountMacroUnits(std::span<const MacroEvent> events, int eventCount) {
    const auto count = static_cast<std::size_t>(std::clamp(eventCount, 0, static_cast<int>(events.size())));
    int units = 0;
    for (const MacroEvent& event : events.first(count)) {
        // A 1281 ms delay costs two units, while exactly 1280 ms costs one.
        units += event.delay > kLongDelayUnitThresholdMs ? 2 : 1;
    }
    return units;
}

}  // namespace orvex
