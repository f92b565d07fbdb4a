#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "macros/HookCalls.h"
#include "macros/HookFunctionTable.h"
#include "macros/KeyCapture.h"
#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::platform {
class KeyboardLayout;
}

namespace orvex::ui {

// The key combination dialog ("shortcut.xml"): four modifier check boxes ("check_flag_1".."4":
// Ctrl, Shift, Alt, Windows) and the key field "edit_key", which takes the last key pressed or
// released while it has the focus (a modifier pressed alone becomes the key), as the hook
// library (or the window itself standing in for it) reports it; Escape there keeps the key it
// had and takes the focus off it (macros::KeyCapture). OK ("btn_ok") gives 1;
// "btn_cancel" and "btn_exit" give 0. The caller reads the modifiers and the key after OK.
class CShortcutWnd final : public toolkit::WindowImplBase {
public:
    static constexpr std::size_t kModifierCount = 4;

    // modifiers: the bits of a shortcut assignment (bit 0 Ctrl .. bit 3 Windows); key: a
    // keyboard usage, 0 none.
    CShortcutWnd(std::uint8_t modifiers, std::uint8_t key, const macros::HookFunctionTable& hookTable,
                 const platform::KeyboardLayout& keyboardLayout);

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "ShortcutWnd"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "shortcut.xml"; }

    // The modifier flags as the bits of a shortcut assignment, and the key's usage.
    [[nodiscard]] std::uint8_t Modifiers() const;
    [[nodiscard]] std::uint8_t Key() const { return key_; }

protected:
    void InitWindow() override;
    void Notify(const toolkit::Notification& notification) override;
    void HandleCustomMessage(const platform::Message& message, bool& handled) override;

private:
    // A hook event while the key field captures: the key it names (0 for none), or after Escape
    // the key the field began with, is the key and shows its name.
    void CaptureKey(platform::WParam wParam, platform::LParam lParam);
    void ShowKey();

    std::array<std::uint8_t, kModifierCount> modifierFlags_{};
    std::uint8_t key_;
    const platform::KeyboardLayout& keyboardLayout_;
    macros::HookCalls hookCalls_;
    macros::KeyCapture capture_;
    std::array<toolkit::CheckBox*, kModifierCount> modifierBoxes_{};
    toolkit::Edit* keyField_ = nullptr;
};

}  // namespace orvex::ui
