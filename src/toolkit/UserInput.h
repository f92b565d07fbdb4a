#pragma once

// UserInput: what a user's action does to the model and which notifications it raises, in
// order. The front ends (the Qt view, the headless scripted user) call these; the program never
// does - its own changes go through the controls' setters, which raise nothing.
//
// An action on a control first checks that the user can reach it: the control belongs to an
// open window and is displayed and enabled (Control::CanTakeInput); otherwise it returns false
// and nothing happens. Then:
//   - pointer actions move the hover: "mouseleave" from the control the pointer leaves,
//     "mouseenter" to the new one;
//   - actions on a focusable control move the focus: "killfocus" from the control that had it,
//     "setfocus" to the new one (so an edit's "killfocus" comes before the click elsewhere);
//   - the action's own notifications follow:
//       Click        Button: "click".
//                    Option: "click"; then, if it becomes selected (in a group) or toggles (no
//                    group), "selectchanged". Clicking the selected option of a group does nothing more.
//                    CheckBox: "click"; the check mark toggles; "selectchanged"; "checkclick".
//                    A list row: as PickRow on its list. Any other control: nothing more.
//       TypeText     Edit (focus only): the text becomes the typed text, cut to MaxCharacters,
//                    with the caret at its end; "textchanged". The edit keeps what it held
//                    before the first typing since it took the focus (Edit::UserChangedText).
//       PressReturn  Edit (focus only): "return".
//       DragSlider   the value, held in the range, changes; "valuechanged" (wParam the value)
//                    when it did.
//       PickItem     Combo: "itemselect" (wParam the new index, lParam the old) when the
//                    selection changed.
//       PickRow      List: the same for rows.
//       PressListKey List: the key's row (List::RowAfterKey) is selected as PickRow selects it,
//                    without moving the pointer.
//       PickColour   ColorPalette: "colorchanged" (wParam the colour) when the colour changed.
//       Scroll       Container (the mouse wheel): the content moves by the pixels given (positive:
//                    down), held within its range; no notification. True only when it moved, so
//                    a view can hand the wheel on to an enclosing container.
// Handlers run synchronously; once a handler has removed the control, the action stops.
//
// Moving the focus from the keyboard (Focus with FocusMove::Keyboard: Tab and the like) also
// scrolls every container around the control just enough to bring it into sight; a click needs
// no scrolling, the control being under the pointer.
//
// Keys and mouse buttons of a window as a whole: KeyEvent and MouseButtonEvent hand the key or
// button to the open window's input observer (WindowInput.h) and raise nothing; KeyEvent is
// true when the observer took the key, so the focused control must not see it. Return and
// Escape that neither the observer nor the focused control took go to the window as a click:
// PressReturnKey clicks the window's default button - the cancel button instead when that has
// the focus, and the focused button in a window without a default button; PressEscapeKey clicks
// the cancel button (WindowImplBase::DefaultButton, CancelButton). Both are false when there was
// nothing to click.
//
// Menus and the tray icon: ChooseMenuItem (an enabled, visible item without a submenu of an
// open menu) closes the menu and posts 1027 to its owner; DismissMenu closes it without a
// command; ClickTrayIcon posts 1025 with the mouse message. CloseWindow is the window's close
// button: Close(0). MoveWindow is the user dragging the window: its rectangle follows;
// MinimizeWindow the desktop minimising or restoring it (the task bar): its state follows.
// Neither raises anything.

#include <string_view>

#include "platform/Message.h"
#include "toolkit/Controls.h"
#include "toolkit/Containers.h"
#include "toolkit/WindowInput.h"

namespace orvex::toolkit {

class MenuWindow;
class TrayIcon;
class WindowImplBase;

// How the keyboard focus comes to a control.
enum class FocusMove { Pointer, Keyboard };

class UserInput {
public:
    static bool Click(Control& control);
    static bool TypeText(Edit& edit, std::string_view text);
    static bool PressReturn(Edit& edit);
    static bool DragSlider(Slider& slider, int value);
    static bool PickItem(Combo& combo, int index);
    static bool PickRow(List& list, int index);
    static bool PressListKey(List& list, ListKey key);
    static bool PickColour(ColorPalette& palette, Argb color);
    static bool Scroll(Container& container, int pixels);

    // The pointer moves onto control, or off every control of window.
    static bool Hover(Control& control);
    static void LeavePointer(WindowImplBase& window);
    // The keyboard focus moves to a focusable control, or away from every control of window.
    static bool Focus(Control& control, FocusMove move);
    static void RemoveFocus(WindowImplBase& window);
    static bool KeyEvent(WindowImplBase& window, const KeyInput& key);
    static bool PressReturnKey(WindowImplBase& window);
    static bool PressEscapeKey(WindowImplBase& window);
    static void MouseButtonEvent(WindowImplBase& window, const MouseButtonInput& button);

    static bool ChooseMenuItem(MenuWindow& menu, std::string_view name);
    static bool DismissMenu(MenuWindow& menu);
    static bool ClickTrayIcon(TrayIcon& icon, platform::LParam mouseMessage);
    static bool CloseWindow(WindowImplBase& window);
    static bool MoveWindow(WindowImplBase& window, Point topLeft);
    static bool MinimizeWindow(WindowImplBase& window, bool minimized);

private:
    static bool Reachable(const Control& control);
    // Moves the pointer (when pointer is set) and the focus (for a focusable control) to
    // control; false once a handler has removed it.
    static bool Approach(Control& control, bool pointer);
    static void MoveHover(WindowImplBase& window, Control* target);
    static void MoveFocus(WindowImplBase& window, Control* target);
    // Scrolls the containers around control, innermost first, until it is inside each.
    static void BringIntoSight(const Control& control);
    // Moves a window's hover or focus marker to target, raising leaveType from the control it
    // leaves and enterType to target.
    static void MoveMarker(Control*& marker, Control* target, std::string_view leaveType, std::string_view enterType);
    static void Raise(Control& control, std::string_view type, platform::WParam wParam = 0, platform::LParam lParam = 0);
};

}  // namespace orvex::toolkit
