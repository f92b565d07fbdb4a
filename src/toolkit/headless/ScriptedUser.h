#pragma once

// ScriptedUser: the user of headless tests. It finds controls by name in a window and acts on
// them through UserInput, so every action raises exactly the notifications a real user's would
// (see UserInput.h). A step that cannot be done - no control of that name and kind, a hidden or
// disabled control, an index out of range, no open menu - throws ScriptError naming it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Message.h"
#include "toolkit/Containers.h"
#include "toolkit/Geometry.h"
#include "toolkit/WindowInput.h"
#include "toolkit/headless/HeadlessFrontEnd.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::toolkit::headless {

class ScriptedUser {
public:
    explicit ScriptedUser(HeadlessFrontEnd& screen) : screen_(screen) {}

    void Click(WindowImplBase& window, std::string_view name);
    // Focuses the edit and replaces its text ("textchanged"); PressReturn raises "return";
    // LeaveFocus moves the focus off every control ("killfocus" for an edit being left).
    void TypeText(WindowImplBase& window, std::string_view name, std::string_view text);
    void PressReturn(WindowImplBase& window, std::string_view name);
    void LeaveFocus(WindowImplBase& window);
    // The focus comes to the control from the keyboard, as with Tab.
    void TabTo(WindowImplBase& window, std::string_view name);
    void DragSlider(WindowImplBase& window, std::string_view name, int value);
    void PickItem(WindowImplBase& window, std::string_view name, int index);
    void PickRow(WindowImplBase& window, std::string_view name, int index);
    // A key of the list that has (or takes) the focus.
    void PressListKey(WindowImplBase& window, std::string_view name, ListKey key);
    void PickColour(WindowImplBase& window, std::string_view name, Argb color);
    void Hover(WindowImplBase& window, std::string_view name);
    void LeavePointer(WindowImplBase& window);
    void CloseWindow(WindowImplBase& window);
    // A key (by its set-1 make code) or a mouse button on the window as a whole, as its input
    // observer sees them (WindowInput.h); they reach no control.
    void PressKey(WindowImplBase& window, std::uint32_t scanCode);
    void ReleaseKey(WindowImplBase& window, std::uint32_t scanCode);
    void PressMouseButton(WindowImplBase& window, MouseButton button);
    void ReleaseMouseButton(WindowImplBase& window, MouseButton button);
    // Return and Escape that the focused control leaves to the window; they throw ScriptError
    // when the window has nothing to click.
    void PressReturnKey(WindowImplBase& window);
    void PressEscapeKey(WindowImplBase& window);

    // In the menu the screen shows (the open menu opened last).
    void ChooseMenuItem(std::string_view name);
    // On the tray icon the screen shows; mouseMessage is kLeftButtonUp or kRightButtonUp.
    void ClickTrayIcon(platform::LParam mouseMessage);

    // What a control shows (the language text of its key, or its plain text), and whether it is
    // on screen; both throw ScriptError for a missing control.
    [[nodiscard]] std::string TextOf(WindowImplBase& window, std::string_view name) const;
    [[nodiscard]] bool IsDisplayed(WindowImplBase& window, std::string_view name) const;

private:
    HeadlessFrontEnd& screen_;
};

}  // namespace orvex::toolkit::headless
