/*
 * Turns a user's actions into model changes and notifications. A control action first checks
 * Reachable. Approach then moves the hover and the focus through MoveMarker, and after that the
 * action raises its own notifications. Any handler can destroy the control, so a weak lifetime
 * token is taken before raising and tested afterwards, and the action stops once the token has
 * expired. Window-level keys, menus, the tray icon and window moves skip the control checks and
 * test only that the window or icon is open or shown.
 */
#include "toolkit/UserInput.h"

#include <utility>

#include "toolkit/MenuWindow.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::toolkit {
namespace {

// Expired means every owner of the token's object is gone; the actions read that as a handler
// having removed the control.
bool Removed(const std::weak_ptr<const void>& lifetime) { return lifetime.expired(); }

}  // namespace

bool UserInput::Click(Control& control) {
    // A row is handled as PickRow on its parent list, using the row's index, so the list's own
    // checks and selection apply. A row whose parent is not a List falls through to the plain
    // path.
    if (auto* row = dynamic_cast<ListRow*>(&control)) {
        if (auto* list = dynamic_cast<List*>(row->Parent())) {
            return PickRow(*list, list->IndexOf(*row));
        }
    }
    if (!Reachable(control)) {
        return false;
    }
    const std::weak_ptr<const void> lifetime = control.LifetimeToken();
    // True in both cases: a handler removed the control while the pointer and focus moved, or the
    // control is no Button. Either way the click reached it and nothing more is raised.
    if (!Approach(control, true) || dynamic_cast<Button*>(&control) == nullptr) {
        return true;
    }
    Raise(control, notify::kClick);
    if (Removed(lifetime)) {
        return true;
    }
    if (auto* checkBox = dynamic_cast<CheckBox*>(&control)) {
        // The mark flips before selectchanged, so that handler already sees the new state;
        // checkclick is skipped if the handler removed the box.
        checkBox->SetChecked(!checkBox->IsChecked());
        Raise(control, notify::kSelectChanged);
        if (!Removed(lifetime)) {
            Raise(control, notify::kCheckClick);
        }
    } else if (auto* option = dynamic_cast<Option*>(&control)) {
        // In a group the option is always asked to become selected, and alone it is asked for the
        // opposite of its state. In Raise mode the option's setter decides what, if anything, to
        // raise.
        option->SetSelected(option->Group().empty() ? !option->IsSelected() : true, NotifyMode::Raise);
    }
    return true;
}

bool UserInput::TypeText(Edit& edit, std::string_view text) {
    if (!Reachable(edit) || !Approach(edit, false)) {
        return false;
    }
    // A limit of zero or less means the whole text is taken; otherwise FirstCharacters cuts the
    // text before it is stored.
    const std::string_view typed = edit.MaxCharacters() > 0 ? FirstCharacters(text, edit.MaxCharacters()) : text;
    // Only the first typing since the focus arrived records the old text. MoveFocus resets it, so
    // later typings keep that first value.
    if (!edit.textBeforeTyping_) {
        edit.textBeforeTyping_ = edit.Text();
    }
    edit.SetText(std::string(typed));
    // The caret is placed after the last character, e.g. typing "abc" gives the selection 3,3.
    const int end = CharacterCount(typed);
    edit.SetSelection(end, end);
    Raise(edit, notify::kTextChanged);
    return true;
}

bool UserInput::PressReturn(Edit& edit) {
    if (!Reachable(edit) || !Approach(edit, false)) {
        return false;
    }
    Raise(edit, notify::kReturn);
    return true;
}

bool UserInput::DragSlider(Slider& slider, int value) {
    if (!Reachable(slider) || !Approach(slider, true)) {
        return false;
    }
    const int before = slider.Value();
    slider.SetValue(value);
    // The value read back is compared, because SetValue may hold it in range; dragging past the
    // maximum on a slider already at the maximum raises nothing.
    if (slider.Value() != before) {
        Raise(slider, notify::kValueChanged, static_cast<platform::WParam>(slider.Value()));
    }
    return true;
}

bool UserInput::PickItem(Combo& combo, int index) {
    // The index is checked before Approach, so an out-of-range pick moves neither the hover nor
    // the focus.
    if (!Reachable(combo) || index < 0 || index >= combo.ItemCount() || !Approach(combo, true)) {
        return false;
    }
    return combo.SelectItem(index, NotifyMode::Raise);
}

bool UserInput::PickRow(List& list, int index) {
    if (!Reachable(list) || index < 0 || index >= list.RowCount() || !Approach(list, true)) {
        return false;
    }
    return list.SelectItem(index, NotifyMode::Raise);
}

bool UserInput::PressListKey(List& list, ListKey key) {
    // An empty list has no row a key could reach. Approach is called without the pointer, so the
    // hover stays where it was.
    if (!Reachable(list) || list.RowCount() == 0 || !Approach(list, false)) {
        return false;
    }
    return list.SelectItem(list.RowAfterKey(key), NotifyMode::Raise);
}

bool UserInput::PickColour(ColorPalette& palette, Argb color) {
    if (!Reachable(palette) || !Approach(palette, true)) {
        return false;
    }
    // Picking the colour already selected raises nothing.
    if (palette.SelectedColor() != color) {
        palette.SetSelectedColor(color);
        Raise(palette, notify::kColorChanged, color);
    }
    return true;
}

bool UserInput::Scroll(Container& container, int pixels) {
    // There is no Approach: the wheel moves neither hover nor focus. The result compares the
    // position read back, so a scroll held at the end of the range is false.
    if (!Reachable(container)) {
        return false;
    }
    const int before = container.ScrollPosition();
    container.SetScrollPosition(before + pixels);
    return container.ScrollPosition() != before;
}

bool UserInput::Hover(Control& control) {
    if (!Reachable(control)) {
        return false;
    }
    // Reachable has already ensured Host() is non-null.
    MoveHover(control.Host()->Window(), &control);
    return true;
}

void UserInput::LeavePointer(WindowImplBase& window) { MoveHover(window, nullptr); }

bool UserInput::Focus(Control& control, FocusMove move) {
    if (!Reachable(control) || !control.IsFocusable()) {
        return false;
    }
    const std::weak_ptr<const void> lifetime = control.LifetimeToken();
    MoveFocus(control.Host()->Window(), &control);
    // Sight scrolling happens only for keyboard moves, and only if the control survived the focus
    // handlers.
    if (move == FocusMove::Keyboard && !Removed(lifetime)) {
        BringIntoSight(control);
    }
    return true;
}

void UserInput::RemoveFocus(WindowImplBase& window) { MoveFocus(window, nullptr); }

bool UserInput::KeyEvent(WindowImplBase& window, const KeyInput& key) {
    WindowInputObserver* observer = window.InputObserver();
    // A closed window or a missing observer counts as not taken, so the key goes on to the focused
    // control.
    return window.IsOpen() && observer != nullptr && observer->OnKey(key);
}

bool UserInput::PressReturnKey(WindowImplBase& window) {
    Control* focused = window.FocusedControl();
    const bool focusedButton = focused != nullptr && focused->Kind() == ControlKind::Button;
    Control* target = window.DefaultButton();
    // The focused button is clicked instead when there is no default, or when it is the cancel
    // button. With Cancel focused, Return clicks Cancel; with any other button focused, Return
    // still clicks the default.
    if (focusedButton && (target == nullptr || focused == window.CancelButton())) {
        target = focused;
    }
    return target != nullptr && Click(*target);
}

bool UserInput::PressEscapeKey(WindowImplBase& window) {
    Control* target = window.CancelButton();
    return target != nullptr && Click(*target);
}

void UserInput::MouseButtonEvent(WindowImplBase& window, const MouseButtonInput& button) {
    if (WindowInputObserver* observer = window.InputObserver(); window.IsOpen() && observer != nullptr) {
        observer->OnMouseButton(button);
    }
}

bool UserInput::ChooseMenuItem(MenuWindow& menu, std::string_view name) {
    const MenuItem* item = menu.FindItem(name);
    // The item is only used once the menu is known to be open. Items with children are never
    // chosen.
    if (!menu.IsOpen() || item == nullptr || !item->visible || !item->enabled || !item->children.empty()) {
        return false;
    }
    menu.Choose(*item);
    return true;
}

bool UserInput::DismissMenu(MenuWindow& menu) {
    if (!menu.IsOpen()) {
        return false;
    }
    menu.Close();
    return true;
}

bool UserInput::ClickTrayIcon(TrayIcon& icon, platform::LParam mouseMessage) {
    if (!icon.IsShown()) {
        return false;
    }
    icon.Clicked(mouseMessage);
    return true;
}

bool UserInput::CloseWindow(WindowImplBase& window) {
    if (!window.IsOpen()) {
        return false;
    }
    window.Close(0);
    return true;
}

bool UserInput::MoveWindow(WindowImplBase& window, Point topLeft) {
    if (!window.IsOpen()) {
        return false;
    }
    // The user gives only the position and the size is kept, e.g. a 300x200 window dragged to
    // (50,40) becomes (50,40)-(350,240).
    window.MoveWindow(Rect::At(topLeft, window.WindowRect().GetSize()));
    return true;
}

bool UserInput::MinimizeWindow(WindowImplBase& window, bool minimized) {
    if (!window.IsOpen()) {
        return false;
    }
    if (minimized) {
        window.Minimize();
    } else {
        window.Restore();
    }
    return true;
}

bool UserInput::Reachable(const Control& control) {
    // A control without a host, or one whose window is closed, cannot be reached.
    return control.Host() != nullptr && control.Host()->Window().IsOpen() && control.CanTakeInput();
}

bool UserInput::Approach(Control& control, bool pointer) {
    // The token is taken before any handler runs, so the survival check after each move is valid.
    const std::weak_ptr<const void> lifetime = control.LifetimeToken();
    WindowImplBase& window = control.Host()->Window();
    if (pointer) {
        MoveHover(window, &control);
    }
    // The focus does not move to a control that the hover handlers removed.
    if (!Removed(lifetime) && control.IsFocusable()) {
        MoveFocus(window, &control);
    }
    return !Removed(lifetime);
}

void UserInput::MoveHover(WindowImplBase& window, Control* target) {
    MoveMarker(window.hovered_, target, notify::kMouseLeave, notify::kMouseEnter);
}

// An edit taking the focus starts a new round of typing: what the user changes from here on
// is what it has to store when it is left.
void UserInput::MoveFocus(WindowImplBase& window, Control* target) {
    // The reset happens only when the focus really changes to this edit, so focusing the already
    // focused edit keeps its round of typing.
    if (auto* edit = dynamic_cast<Edit*>(target); edit != nullptr && window.focused_ != target) {
        edit->textBeforeTyping_.reset();
    }
    MoveMarker(window.focused_, target, notify::kKillFocus, notify::kSetFocus);
}

void UserInput::BringIntoSight(const Control& control) {
    for (Control* ancestor = control.Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
        if (auto* container = dynamic_cast<Container*>(ancestor)) {
            container->ScrollIntoView(control);
        }
    }
}

void UserInput::MoveMarker(Control*& marker, Control* target, std::string_view leaveType, std::string_view enterType) {
    if (marker == target) {
        return;
    }
    // The token is taken before the leave handler runs, since that handler may remove target.
    const std::weak_ptr<const void> lifetime = target != nullptr ? target->LifetimeToken() : std::weak_ptr<const void>();
    // The marker is switched before leaveType is raised, so the leave handler already sees the new
    // marker. If that handler moves the marker elsewhere, enterType is not raised for target.
    if (Control* left = std::exchange(marker, target)) {
        Raise(*left, leaveType);
    }
    if (target != nullptr && !Removed(lifetime) && marker == target) {
        Raise(*target, enterType);
    }
}

void UserInput::Raise(Control& control, std::string_view type, platform::WParam wParam, platform::LParam lParam) {
    control.Raise(type, wParam, lParam);
}

}  // namespace orvex::toolkit
