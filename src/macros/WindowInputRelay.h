#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "platform/KeyboardLayout.h"
#include "toolkit/WindowInput.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::macros {

// Keeps the keys being recorded or captured from the window's controls, and stands in for the
// hook library where it cannot see the window's own input (no library, no X server to record, a
// window that is not on the X server). While installed and keys are enabled, the window's
// controls do not see the keys that reach it: a focused edit does not type them, a focused
// button does not take Space, Tab does not move the focus. Installed to report, it also posts
// the keys and mouse buttons to the window as the hook's message 1034, with the hook's
// parameters, each kind only while enabled. Keys are named by their virtual key in layout (a
// keypad key by its digit where it typed one, as Num Lock decides); a held key posts its first
// press only.
//
// The hook library may report a key before the window receives it: a key that ends a capture
// (Escape in a key field) can reach the window after the capture ended, where it would act on
// the window (Escape cancels a dialog). RemoveAfterKey keeps it from the window until it came.
class WindowInputRelay final : public toolkit::WindowInputObserver {
public:
    WindowInputRelay(toolkit::WindowImplBase& window, const platform::KeyboardLayout& layout);
    ~WindowInputRelay() override;
    WindowInputRelay(const WindowInputRelay&) = delete;
    WindowInputRelay& operator=(const WindowInputRelay&) = delete;

    // Starts watching the window with both kinds switched off, like installing the hook;
    // reporting: whether the relay posts what it sees (else the hook library does).
    void Install(bool reporting);
    void Remove();
    // Removes the relay once the window has received the press of virtualKey: at once when it
    // did while the relay took keys, else after taking that key's press and release from the
    // window's controls.
    void RemoveAfterKey(std::uint32_t virtualKey);
    void EnableKeys(bool enable) { keysEnabled_ = enable; }
    void EnableMouseButtons(bool enable) { buttonsEnabled_ = enable; }

    bool OnKey(const toolkit::KeyInput& key) override;
    void OnMouseButton(const toolkit::MouseButtonInput& button) override;

private:
    [[nodiscard]] std::uint32_t VirtualKeyOf(const toolkit::KeyInput& key) const;

    toolkit::WindowImplBase& window_;
    const platform::KeyboardLayout& layout_;
    // The virtual keys whose presses the window received while the relay took keys.
    std::set<std::uint32_t> pressedKeys_;
    // The key the relay still waits for before it goes.
    std::optional<std::uint32_t> awaitedKey_;
    bool installed_ = false;
    bool reporting_ = false;
    bool keysEnabled_ = false;
    bool buttonsEnabled_ = false;
};

}  // namespace orvex::macros
