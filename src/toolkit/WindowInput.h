#pragma once

#include <cstdint>

namespace orvex::toolkit {

// A key the user pressed or released while the window had the keyboard focus, named by its
// position: the PC set-1 make code, 0xE0xx for an E0-prefixed key (as KeyboardLayout takes it).
// A key held down repeats: its repeated presses (and on some desktops releases) come with repeat set.
// A keypad key comes with keypadDigit set where it typed its digit or decimal point (Num Lock
// on, Shift not held) rather than its navigation key.
struct KeyInput {
    std::uint32_t scanCode = 0;
    bool released = false;
    bool repeat = false;
    bool keypadDigit = false;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

// A mouse button the user pressed or released over the window.
struct MouseButtonInput {
    MouseButton button = MouseButton::Left;
    bool released = false;
};

// Watches the keys and mouse buttons that reach one window, whichever of its controls has the
// focus or the pointer, before the controls see them (WindowImplBase::SetInputObserver).
class WindowInputObserver {
public:
    virtual ~WindowInputObserver() = default;
    // True when the observer takes the key: the window's controls do not see it.
    virtual bool OnKey(const KeyInput& key) = 0;
    // The controls see every button.
    virtual void OnMouseButton(const MouseButtonInput& button) = 0;
};

}  // namespace orvex::toolkit
