#pragma once

#include <cstdint>
#include <optional>

#include "XRecordCapture.h"

namespace orvex::platform {
class XkbKeyboardLayout;
}

namespace orvex::hook {

// What a recorded event becomes: the parameters of message 1034, and which part of the hook
// (keyboard or mouse) must be enabled for it to be posted.
struct HookEvent {
    enum class Kind : std::uint8_t { Key, MouseButton };
    Kind kind;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Keys become their virtual key in layout, with lParam 0 on press and non-zero on release;
// buttons 1, 2 and 3 become the left, middle and right button messages, 8 (back) and 9
// (forward) the extra button messages with lParam 2 and 1. The wheel (buttons 4 to 7), other
// buttons and keys without a virtual key give nothing.
std::optional<HookEvent> ToHookEvent(const RecordedInput& input, const platform::XkbKeyboardLayout& layout);

}  // namespace orvex::hook
