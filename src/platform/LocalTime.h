#pragma once

namespace orvex::platform {

// The wall-clock time of day in the user's time zone, for traces.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

TimeOfDay LocalTimeOfDay();

}  // namespace orvex::platform
