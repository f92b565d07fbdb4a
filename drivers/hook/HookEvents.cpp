#include "HookEvents.h"

#include <xcb/xproto.h>

#include <algorithm>
#include <array>

#include "macros/HookFunctionTable.h"
#include "platform/linux/XkbKeyboardLayout.h"

namespace orvex::hook {
namespace {

struct ButtonMessages {
    std::uint8_t button;  // X button number
    std::uintptr_t down;
    std::uintptr_t up;
    std::intptr_t lParam;
};

constexpr std::array<ButtonMessages, 5> kButtons{{
    {1, macros::kHookLeftButtonDown, macros::kHookLeftButtonUp, 0},
    {2, macros::kHookMiddleButtonDown, macros::kHookMiddleButtonUp, 0},
    {3, macros::kHookRightButtonDown, macros::kHookRightButtonUp, 0},
    {8, macros::kHookExtraButtonDown, macros::kHookExtraButtonUp, macros::kHookSecondExtraButton},
    {9, macros::kHookExtraButtonDown, macros::kHookExtraButtonUp, macros::kHookFirstExtraButton},
}};

std::optional<HookEvent> KeyEvent(const RecordedInput& input, const platform::XkbKeyboardLayout& layout) {
    const std::uint32_t virtualKey = layout.VirtualKeyOfKeyEvent(input.detail, input.modifiers);
    if (virtualKey == 0) {
        return std::nullopt;
    }
    const std::intptr_t lParam = input.type == XCB_KEY_RELEASE ? macros::kHookKeyReleased : 0;
    return HookEvent{HookEvent::Kind::Key, virtualKey, lParam};
}

std::optional<HookEvent> ButtonEvent(const RecordedInput& input) {
    const auto found = std::find_if(kButtons.begin(), kButtons.end(),
                                    [&input](const ButtonMessages& button) { return button.button == input.detail; });
    if (found == kButtons.end()) {
        return std::nullopt;
    }
    const std::uintptr_t message = input.type == XCB_BUTTON_PRESS ? found->down : found->up;
    return HookEvent{HookEvent::Kind::MouseButton, message, found->lParam};
}

}  // namespace

std::optional<HookEvent> ToHookEvent(const RecordedInput& input, const platform::XkbKeyboardLayout& layout) {
    switch (input.type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return KeyEvent(input, layout);
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            return ButtonEvent(input);
        default:
            return std::nullopt;
    }
}

}  // namespace orvex::hook
