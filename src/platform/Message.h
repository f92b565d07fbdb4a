#pragma once

#include <cstdint>

namespace orvex::platform {

// Window messages keep the numbers and the two parameters of the original design, so that
// every sender (driver monitors, the Bluetooth thread, the hook, timers) posts the same way.
using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using TimerId = std::uint32_t;

struct Message {
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

}  // namespace orvex::platform
