/*
 * Lets the window's own input stand in for the hook library's. Install resets the relay's state
 * and registers it as the window's input observer. From then on, OnKey and OnMouseButton decide
 * whether the window's controls still see each input and whether a hook event message is posted to
 * the window. RemoveAfterKey either removes the relay at once or keeps it until one named key has
 * been pressed and released.
 */
#include "macros/WindowInputRelay.h"

#include "macros/HookFunctionTable.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::macros {
namespace {

struct ButtonMessage {
    platform::WParam down;
    platform::WParam up;
    platform::LParam lParam;
};

// Back gives the second extra button's lParam, while Forward reaches the return after the switch
// and gives the first extra button's lParam.
ButtonMessage MessageOf(toolkit::MouseButton button) {
    switch (button) {
    case toolkit::MouseButton::Left:
        return {kHookLeftButtonDown, kHookLeftButtonUp, 0};
    case toolkit::MouseButton::Right:
        return {kHookRightButtonDown, kHookRightButtonUp, 0};
    case toolkit::MouseButton::Middle:
        return {kHookMiddleButtonDown, kHookMiddleButtonUp, 0};
    case toolkit::MouseButton::Back:
        return {kHookExtraButtonDown, kHookExtraButtonUp, kHookSecondExtraButton};
    case toolkit::MouseButton::Forward:
        break;
    }
    return {kHookExtraButtonDown, kHookExtraButtonUp, kHookFirstExtraButton};
}

}  // namespace

WindowInputRelay::WindowInputRelay(toolkit::WindowImplBase& window, const platform::KeyboardLayout& layout)
    : window_(window), layout_(layout) {}

WindowInputRelay::~WindowInputRelay() { Remove(); }

// Both kinds start switched off and the pressed set is emptied, so a key pressed during an earlier
// install cannot make RemoveAfterKey remove the relay at once.
void WindowInputRelay::Install(bool reporting) {
    reporting_ = reporting;
    keysEnabled_ = false;
    buttonsEnabled_ = false;
    pressedKeys_.clear();
    awaitedKey_.reset();
    window_.SetInputObserver(this);
    installed_ = true;
}

void WindowInputRelay::Remove() {
    // The observer is cleared only while it is still this relay, so an observer set on the window
    // since then stays in place.
    if (installed_ && window_.InputObserver() == this) {
        window_.SetInputObserver(nullptr);
    }
    installed_ = false;
    awaitedKey_.reset();
}

void WindowInputRelay::RemoveAfterKey(std::uint32_t virtualKey) {
    // A key already pressed while the relay took keys has reached the window, so the relay goes at
    // once. Otherwise both kinds stop and only the awaited key is kept from the controls.
    if (!installed_ || pressedKeys_.contains(virtualKey)) {
        Remove();
        return;
    }
    keysEnabled_ = false;
    buttonsEnabled_ = false;
    awaitedKey_ = virtualKey;
}

std::uint32_t WindowInputRelay::VirtualKeyOf(const toolkit::KeyInput& key) const {
    return key.keypadDigit ? layout_.NumLockVirtualKeyOfScanCode(key.scanCode) : layout_.VirtualKeyOfScanCode(key.scanCode);
}

bool WindowInputRelay::OnKey(const toolkit::KeyInput& key) {
    if (!installed_) {
        return false;
    }
    const std::uint32_t virtualKey = VirtualKeyOf(key);
    // While a key is awaited, every other key passes to the controls (false). The awaited key's
    // press and release are both taken, and its release removes the relay.
    if (awaitedKey_) {
        if (virtualKey != *awaitedKey_) {
            return false;
        }
        if (key.released) {
            Remove();
        }
        return true;
    }
    if (!keysEnabled_) {
        return false;
    }
    // Releases are never erased from the set, so a key pressed once since Install counts as
    // received.
    if (!key.released) {
        pressedKeys_.insert(virtualKey);
    }
    // Without reporting, the key is still kept from the controls but nothing is posted.
    if (!reporting_) {
        return true;
    }
    const auto& handle = window_.Handle();
    // Repeats and keys with no virtual key are taken but not posted. lParam 0 marks a press, which
    // is how the recorder's decoding reads it.
    if (!key.repeat && virtualKey != 0 && handle != nullptr) {
        handle->PostMessage(kHookEventMessage, virtualKey, key.released ? kHookKeyReleased : 0);
    }
    return true;
}

// Mouse buttons are never kept from the window's controls; they are only posted.
void WindowInputRelay::OnMouseButton(const toolkit::MouseButtonInput& button) {
    const auto& handle = window_.Handle();
    if (!installed_ || !reporting_ || !buttonsEnabled_ || handle == nullptr) {
        return;
    }
    const ButtonMessage message = MessageOf(button.button);
    handle->PostMessage(kHookEventMessage, button.released ? message.up : message.down, message.lParam);
}

}  // namespace orvex::macros
