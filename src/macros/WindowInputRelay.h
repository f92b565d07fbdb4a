#pragma once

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
    void EnableKeys(bool enable) { keysEnabled_ = enable; }
    void EnableMouseButtons(bool enable) { buttonsEnabled_ = enable; }

    bool OnKey(const toolkit::KeyInput& key) override;
    void OnMouseButton(const toolkit::MouseButtonInput& button) override;

private:
    toolkit::WindowImplBase& window_;
    const platform::KeyboardLayout& layout_;
    bool installed_ = false;
    bool reporting_ = false;
    bool keysEnabled_ = false;
    bool buttonsEnabled_ = false;
};

}  // namespace orvex::macros
