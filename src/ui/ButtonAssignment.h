#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "device/model/ProfileSession.h"
#include "macros/HookFunctionTable.h"
#include "storage/MacroLibrary.h"
#include "toolkit/MenuWindow.h"
#include "ui/PageView.h"

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

// The button assignment menu of key buttons 1..12 and what its items do to the current
// profile's button: the kind of the item, the rule that some button keeps the left click, the
// key combination and macro dialogs, the button's label and the apply request. Runs on the
// user-interface thread; the profile is written under the session lock, never held while a
// dialog runs.
class ButtonAssignment {
public:
    static constexpr std::string_view kMenuSkin = "MS/MS_1/ms_1_menu.xml";

    ButtonAssignment(toolkit::WindowImplBase& window, ProfileSession& session, const storage::MacroLibrary& macros,
                     const macros::HookFunctionTable& hookTable, const platform::KeyboardLayout& keyboardLayout,
                     std::function<void()> requestApply);

    // Opens the menu of key button keyButton (0-based) beside it, replacing an open one.
    void OpenMenu(std::size_t keyButton);
    // An item of the menu was chosen: its name, compared ignoring case.
    void OnMenuCommand(std::string_view itemName);

    // The key button whose menu was opened last (0-based).
    [[nodiscard]] std::size_t MenuButtonIndex() const { return menuButtonIndex_; }
    [[nodiscard]] toolkit::MenuWindow* Menu() const { return menu_.get(); }

private:
    [[nodiscard]] toolkit::MenuItemStates CurrentFunctionMarked(std::size_t keyButton) const;
    void ChooseShortcut(std::size_t button);
    void ChooseMacro(std::size_t button);
    // The button changed: its label follows and an apply is requested.
    void Assigned(std::size_t button);
    [[nodiscard]] PageView View() const;

    toolkit::WindowImplBase& window_;
    ProfileSession& session_;
    const storage::MacroLibrary& macros_;
    const macros::HookFunctionTable& hookTable_;
    const platform::KeyboardLayout& keyboardLayout_;
    std::function<void()> requestApply_;
    std::unique_ptr<toolkit::MenuWindow> menu_;
    std::size_t menuButtonIndex_ = 0;
};

}  // namespace orvex::ui
