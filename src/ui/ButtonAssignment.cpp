/*
 * Handles a profile page's button assignment menu. OpenMenu remembers the key button and opens the
 * menu beside it, with the button's current item checked. OnMenuCommand applies the chosen item to
 * that remembered button, so the menu must have been opened first. It maps the item to a kind and
 * refuses a choice that breaks the left-click rule. It then either writes the kind into the
 * current profile or first runs the shortcut or macro dialog. Each edit that succeeds ends in
 * Assigned, which requests an apply and redraws the button's label.
 */
#include "ui/ButtonAssignment.h"

#include <optional>
#include <string>
#include <utility>

#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/AssignMenuItems.h"
#include "ui/MS_1_SelectMacro.h"
#include "ui/MsgWnd.h"
#include "ui/PageControlNames.h"
#include "ui/ShortcutWnd.h"

namespace orvex::ui {
namespace {

// A menu that would reach the bottom of the primary screen is moved up to end this far below
// the top of its key button.
constexpr int kRaisedMenuEnd = 25;

}  // namespace

ButtonAssignment::ButtonAssignment(toolkit::WindowImplBase& window, ProfileSession& session,
                                   const storage::MacroLibrary& macros, const macros::HookFunctionTable& hookTable,
                                   const platform::KeyboardLayout& keyboardLayout, std::function<void()> requestApply)
    : window_(window),
      session_(session),
      macros_(macros),
      hookTable_(hookTable),
      keyboardLayout_(keyboardLayout),
      requestApply_(std::move(requestApply)) {}

PageView ButtonAssignment::View() const { return PageView(window_, keyboardLayout_); }

void ButtonAssignment::OpenMenu(std::size_t keyButton) {
    // The index is kept even when the button is not found or the menu fails to open; any earlier
    // menu is closed first.
    menuButtonIndex_ = keyButton;
    menu_.reset();
    const toolkit::Control* button = window_.FindControl(kKeyButtons.Name(keyButton));
    if (button == nullptr) {
        return;
    }
    const toolkit::Rect windowRect = window_.WindowRect();
    const toolkit::Rect buttonRect = button->GetRect();
    const int buttonTop = windowRect.top + buttonRect.top;
    menu_ = std::make_unique<toolkit::MenuWindow>(window_);
    // The menu opens at the button's right edge and top, in screen coordinates. A window at (100,
    // 200) with a button whose right is 300 and top is 40 opens it at (400, 240).
    if (!menu_->Open(kMenuSkin, {windowRect.left + buttonRect.right, buttonTop}, CurrentFunctionMarked(keyButton))) {
        return;
    }
    const int menuHeight = menu_->GetRect().Height();
    // With a button top of 900, a menu height of 200 and a screen height of 1080: 1100 >= 1080, so
    // the menu moves up to y = 900 + 25 - 200 = 725 and keeps its x.
    if (buttonTop + menuHeight >= window_.GetToolkit().GetFrontEnd().PrimaryScreen().Height()) {
        menu_->MoveTo({menu_->Position().x, buttonTop + kRaisedMenuEnd - menuHeight});
    }
}

// The item of the button's current function shows a check mark.
toolkit::MenuItemStates ButtonAssignment::CurrentFunctionMarked(std::size_t keyButton) const {
    const ProfileRecord* current = session_.Lock().Current();
    const std::optional<std::string_view> item =
        current != nullptr ? MenuItemOfKind(current->buttons[keyButton].assignment) : std::nullopt;
    if (!item) {
        return {};
    }
    return {{std::string(*item), {.checked = true}}};
}

void ButtonAssignment::OnMenuCommand(std::string_view itemName) {
    const std::size_t button = menuButtonIndex_;
    const ProfileRecord* current = session_.Lock().Current();
    if (current == nullptr) {
        return;
    }
    const std::uint8_t kind = KindOfMenuItem(itemName);
    // The rule is checked before any dialog opens, so a refused shortcut or macro choice shows
    // only the warning.
    if (!KeepsALeftClick(*current, button, kind)) {
        ShowWarning(window_, "one_click_text");
        return;
    }
    if (kind == kKindShortcut) {
        ChooseShortcut(button);
    } else if (kind == kKindMacro) {
        ChooseMacro(button);
    } else if (session_.EditCurrent([&](ProfileRecord& profile) { profile.buttons[button].assignment = kind; })) {
        Assigned(button);
    }
}

// A button that is not yet a key combination starts with no key (and no reserved bytes), but
// keeps its modifier bits; the clearing stays even when the dialog is cancelled.
void ButtonAssignment::ChooseShortcut(std::size_t button) {
    ButtonSlot slot;
    session_.EditCurrent([&](ProfileRecord& profile) {
        ButtonSlot& target = profile.buttons[button];
        if (target.assignment != kKindShortcut) {
            target.shortcutKey = 0;
            target.reserved4.fill(0);
        }
        // The copy is taken after the clearing, so the dialog starts from the cleared key.
        slot = target;
    });
    CShortcutWnd dialog(slot.shortcutModifiers, slot.shortcutKey, hookTable_, keyboardLayout_);
    if (ShowModalDialog(window_, dialog) != 1) {
        return;
    }
    const std::uint8_t modifiers = dialog.Modifiers();
    const std::uint8_t key = dialog.Key();
    // Neither modifiers nor key still writes both as zero but keeps the old kind, and Assigned
    // does not run.
    const bool chosen = modifiers != 0 || key != 0;
    const bool edited = session_.EditCurrent([&](ProfileRecord& profile) {
        ButtonSlot& target = profile.buttons[button];
        target.shortcutKey = key;
        target.shortcutModifiers = modifiers;
        if (chosen) {
            target.assignment = kKindShortcut;
        }
    });
    if (edited && chosen) {
        Assigned(button);
    }
}

void ButtonAssignment::ChooseMacro(std::size_t button) {
    const ButtonSlot& slot = session_.Lock().Current()->buttons[button];
    const bool isMacro = slot.assignment == kKindMacro;
    // The current macro and its playback are preselected only when the button already plays a
    // macro; otherwise the index is -1 with default playback.
    CMS_1_SelectMacro dialog(macros_, isMacro ? slot.macroIndex : -1,
                             isMacro ? storage::MacroPlayback{slot.macroRepeatMode, slot.macroLoopCount}
                                     : storage::MacroPlayback{});
    if (ShowModalDialog(window_, dialog) != 1) {
        return;
    }
    const int selected = dialog.Selected();
    // A negative index, or one at or past the library's size, ends without an edit.
    if (selected < 0 || static_cast<std::size_t>(selected) >= macros_.Size()) {
        return;
    }
    if (session_.EditCurrent([&](ProfileRecord& profile) {
            storage::AssignMacro(profile.buttons[button], macros_, static_cast<std::size_t>(selected),
                                 dialog.Playback());
        })) {
        Assigned(button);
    }
}

void ButtonAssignment::Assigned(std::size_t button) {
    requestApply_();
    // The label is read from the profile as it stands after the edit.
    if (const ProfileRecord* current = session_.Lock().Current()) {
        View().ShowButtonLabel(*current, button);
    }
}

}  // namespace orvex::ui
