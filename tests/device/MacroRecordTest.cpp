/*
 * Tests CountMacroUnits, which counts the units taken by the first count events of a macro: one
 * per event, and two when a delay is above 1280 ms.
 */
#include "device/model/MacroRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvex {
namespace {

// Every event has the same key code and pressed action, so only the delays affect the count.
std::vector<MacroEvent> EventsWithDelays(std::initializer_list<std::uint16_t> delays) {
    std::vector<MacroEvent> events;
    for (const std::uint16_t delay : delays) {
        events.push_back({0x04, kActionPressed, delay});
    }
    return events;
}

TEST(CountMacroUnits, DelaysAbove1280MsCostASecondUnit) {
    const auto events = EventsWithDelays({10, 1280, 1281, 65535});
    // 10 and 1280 cost one unit each, while 1281 and 65535 cost two each, giving 6.
    EXPECT_EQ(CountMacroUnits(events, 4), 1 + 1 + 2 + 2);
}

TEST(CountMacroUnits, OnlyTheCountedEventsCount) {
    const auto events = EventsWithDelays({2000, 2000, 2000});
    EXPECT_EQ(CountMacroUnits(events, 1), 2);
    EXPECT_EQ(CountMacroUnits(events, 0), 0);
}

TEST(CountMacroUnits, CountOutsideTheArrayIsClamped) {
    const auto events = EventsWithDelays({10, 10});
    EXPECT_EQ(CountMacroUnits(events, 99), 2);
    // A count above the event total is cut to it, and a negative count to zero.
    EXPECT_EQ(CountMacroUnits(events, -3), 0);
}

TEST(CountMacroUnits, TwentyThreeLongDelaysFillTheMacro) {
    MacroEvents events{};
    events.fill({0x04, kActionPressed, 1281});
    // 23 events with 1281 ms delays cost 2 × 23 = 46 units.
    EXPECT_EQ(CountMacroUnits(events, 23), 46);
}

}  // namespace
}  // namespace orvex
