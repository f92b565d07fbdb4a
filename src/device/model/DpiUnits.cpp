/*
 * Reads the digits a DPI edit's text starts with as one number that saturates at the largest
 * 32-bit value.
 */
#include "device/model/DpiUnits.h"

#include <algorithm>
#include <limits>

namespace orvex {

std::int32_t LeadingDecimalValue(std::string_view text) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Capping at every step keeps value times ten inside 64 bits, so 9999999999 reads as
        // 2147483647.
        value = std::min(value * 10 + (c - '0'), kLargest);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace orvex
