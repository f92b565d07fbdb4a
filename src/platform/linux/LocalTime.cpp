/*
 * Gives the current local hour, minute and second, or a default TimeOfDay when the conversion
 * fails.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace orvex::platform {

TimeOfDay LocalTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {};
    }
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace orvex::platform
