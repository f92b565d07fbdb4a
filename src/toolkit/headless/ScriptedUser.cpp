/*
 * Test steps that act like a user. Each step looks up the named control, checks that it is the
 * kind the step needs, and performs the matching UserInput action. Whenever a lookup or action
 * fails, it throws ScriptError naming the control and its window, so a script cannot silently do
 * nothing. Raw key and mouse-button steps first require the window to be open. Menu and tray steps
 * act on whatever the HeadlessFrontEnd passed in as screen_ reports as open or shown. TextOf and
 * IsDisplayed only read state.
 */
#include "toolkit/headless/ScriptedUser.h"

#include <typeinfo>

#include "toolkit/MenuWindow.h"
#include "toolkit/Toolkit.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/UserInput.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::toolkit::headless {
namespace {

std::string Describe(WindowImplBase& window, std::string_view name) {
    // For example, name "btn_ok" in a window of class "MsgWnd" gives "btn_ok" in window "MsgWnd",
    // with both names quoted.
    return "\"" + std::string(name) + "\" in window \"" + std::string(window.GetWindowClassName()) + "\"";
}

template <class T>
T& Find(WindowImplBase& window, std::string_view name) {
    // A missing control and a control of the wrong kind throw different messages, so a test
    // failure tells which one happened.
    Control* control = window.FindControl(name);
    if (control == nullptr) {
        throw ScriptError("no control " + Describe(window, name));
    }
    // dynamic_cast gives null for another control type, for example Find<Edit> on a button.
    auto* typed = dynamic_cast<T*>(control);
    if (typed == nullptr) {
        throw ScriptError("the control " + Describe(window, name) + " is a " + std::string(KindName(control->Kind())) +
                          ", not the kind this step needs");
    }
    return *typed;
}

void Require(bool done, const std::string& step) {
    if (!done) {
        // For example, a failed click gives: cannot click "btn_ok" in window "MsgWnd" (hidden,
        // disabled, closed or out of range).
        throw ScriptError("cannot " + step + " (hidden, disabled, closed or out of range)");
    }
}

}  // namespace

void ScriptedUser::Click(WindowImplBase& window, std::string_view name) {
    Require(UserInput::Click(Find<Control>(window, name)), "click " + Describe(window, name));
}

void ScriptedUser::TypeText(WindowImplBase& window, std::string_view name, std::string_view text) {
    Require(UserInput::TypeText(Find<Edit>(window, name), text), "type into " + Describe(window, name));
}

void ScriptedUser::PressReturn(WindowImplBase& window, std::string_view name) {
    // This step sends Return to one Edit field; PressReturnKey below sends it to the window as a
    // whole.
    Require(UserInput::PressReturn(Find<Edit>(window, name)), "press Enter in " + Describe(window, name));
}

// No Require: UserInput::RemoveFocus gives no result to check, so this step cannot fail.
void ScriptedUser::LeaveFocus(WindowImplBase& window) { UserInput::RemoveFocus(window); }

void ScriptedUser::TabTo(WindowImplBase& window, std::string_view name) {
    // The focus moves as with the Tab key (FocusMove::Keyboard), unlike a program's SetFocus.
    Require(UserInput::Focus(Find<Control>(window, name), FocusMove::Keyboard), "tab to " + Describe(window, name));
}

void ScriptedUser::DragSlider(WindowImplBase& window, std::string_view name, int value) {
    Require(UserInput::DragSlider(Find<Slider>(window, name), value), "drag " + Describe(window, name));
}

void ScriptedUser::PickItem(WindowImplBase& window, std::string_view name, int index) {
    // An index the combo does not have makes the action fail, giving, for example, "cannot pick
    // item 5 of …".
    Require(UserInput::PickItem(Find<Combo>(window, name), index),
            "pick item " + std::to_string(index) + " of " + Describe(window, name));
}

void ScriptedUser::PickRow(WindowImplBase& window, std::string_view name, int index) {
    Require(UserInput::PickRow(Find<List>(window, name), index),
            "pick row " + std::to_string(index) + " of " + Describe(window, name));
}

void ScriptedUser::PressListKey(WindowImplBase& window, std::string_view name, ListKey key) {
    Require(UserInput::PressListKey(Find<List>(window, name), key), "press a key in " + Describe(window, name));
}

void ScriptedUser::PickColour(WindowImplBase& window, std::string_view name, Argb color) {
    Require(UserInput::PickColour(Find<ColorPalette>(window, name), color), "pick a colour in " + Describe(window, name));
}

void ScriptedUser::Hover(WindowImplBase& window, std::string_view name) {
    Require(UserInput::Hover(Find<Control>(window, name)), "point at " + Describe(window, name));
}

// Like LeaveFocus, this step is not checked.
void ScriptedUser::LeavePointer(WindowImplBase& window) { UserInput::LeavePointer(window); }

void ScriptedUser::CloseWindow(WindowImplBase& window) {
    Require(UserInput::CloseWindow(window), "close the window");
}

void ScriptedUser::PressKey(WindowImplBase& window, std::uint32_t scanCode) {
    Require(window.IsOpen(), "press a key in a closed window");
    // The braces set scanCode, released and repeat in that order; keypadDigit stays false. The key
    // passes through the window's input path, where a set input observer sees it before the
    // controls do.
    UserInput::KeyEvent(window, {scanCode, false, false});
}

void ScriptedUser::ReleaseKey(WindowImplBase& window, std::uint32_t scanCode) {
    Require(window.IsOpen(), "release a key in a closed window");
    UserInput::KeyEvent(window, {scanCode, true, false});
}

void ScriptedUser::PressMouseButton(WindowImplBase& window, MouseButton button) {
    Require(window.IsOpen(), "press a mouse button over a closed window");
    UserInput::MouseButtonEvent(window, {button, false});
}

void ScriptedUser::ReleaseMouseButton(WindowImplBase& window, MouseButton button) {
    Require(window.IsOpen(), "release a mouse button over a closed window");
    UserInput::MouseButtonEvent(window, {button, true});
}

void ScriptedUser::PressReturnKey(WindowImplBase& window) {
    // Return is sent to the window with no control named, so the skin's default button is clicked
    // when no control takes the key.
    Require(UserInput::PressReturnKey(window), "press Return in window \"" + std::string(window.GetWindowClassName()) + "\"");
}

void ScriptedUser::PressEscapeKey(WindowImplBase& window) {
    Require(UserInput::PressEscapeKey(window), "press Escape in window \"" + std::string(window.GetWindowClassName()) + "\"");
}

void ScriptedUser::ChooseMenuItem(std::string_view name) {
    // Only the most recently opened menu can be chosen from; when no menu is open, the step fails
    // with the same message.
    MenuWindow* menu = screen_.OpenMenu();
    Require(menu != nullptr && UserInput::ChooseMenuItem(*menu, name), "choose the menu item \"" + std::string(name) + "\"");
}

void ScriptedUser::ClickTrayIcon(platform::LParam mouseMessage) {
    TrayIcon* icon = screen_.ShownTrayIcon();
    // mouseMessage is passed unchanged to the icon as the tray's mouse message.
    Require(icon != nullptr && UserInput::ClickTrayIcon(*icon, mouseMessage), "click the tray icon");
}

std::string ScriptedUser::TextOf(WindowImplBase& window, std::string_view name) const {
    // The text is read through the toolkit's resources rather than from the control alone.
    return window.GetToolkit().GetResources().TextOf(Find<Control>(window, name));
}

bool ScriptedUser::IsDisplayed(WindowImplBase& window, std::string_view name) const {
    return Find<Control>(window, name).IsDisplayed();
}

}  // namespace orvex::toolkit::headless
