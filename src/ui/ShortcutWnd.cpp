/*
 * Runs the key combination dialog. The constructor splits the modifier byte into one flag per
 * check box, InitWindow binds the boxes and the key field and shows their starting state, and
 * Notify keeps the flags in step with the boxes and closes the dialog with 1 or 0. While the key
 * field has the focus, hook event messages reach CaptureKey through HandleCustomMessage, which
 * stores and shows each captured key. Modifiers rebuilds the byte from the flags.
 */
#include "ui/ShortcutWnd.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "macros/KeyTranslation.h"
#include "platform/Trace.h"
#include "toolkit/Toolkit.h"

namespace orvex::ui {

CShortcutWnd::CShortcutWnd(std::uint8_t modifiers, std::uint8_t key, const macros::HookFunctionTable& hookTable,
                           const platform::KeyboardLayout& keyboardLayout)
    : key_(key), keyboardLayout_(keyboardLayout), hookCalls_(hookTable, *this, keyboardLayout), capture_(keyboardLayout) {
    for (std::size_t flag = 0; flag < kModifierCount; ++flag) {
        // Bit n becomes flag n, so modifiers 0b0101 gives flags {1, 0, 1, 0}; bits above bit 3 are
        // dropped.
        modifierFlags_[flag] = static_cast<std::uint8_t>((static_cast<unsigned>(modifiers) >> flag) & 1u);
    }
}

std::uint8_t CShortcutWnd::Modifiers() const {
    std::uint8_t modifiers = 0;
    for (std::size_t flag = 0; flag < kModifierCount; ++flag) {
        // Any nonzero flag counts as set, so flags {1, 0, 1, 0} give 5 again.
        modifiers |= static_cast<std::uint8_t>((modifierFlags_[flag] != 0 ? 1u : 0u) << flag);
    }
    return modifiers;
}

void CShortcutWnd::InitWindow() {
    SetTitleKey("shortcut_title_text");
    for (std::size_t flag = 0; flag < kModifierCount; ++flag) {
        // Box names count from 1, so flag 0 is "check_flag_1"; a box that is not found stays null,
        // and its flag keeps the constructor's value.
        modifierBoxes_[flag] = FindControl<toolkit::CheckBox>("check_flag_" + std::to_string(flag + 1));
        if (modifierBoxes_[flag] != nullptr) {
            modifierBoxes_[flag]->SetChecked(modifierFlags_[flag] != 0);
        }
    }
    keyField_ = FindControl<toolkit::Edit>("edit_key");
    ShowKey();
}

void CShortcutWnd::Notify(const toolkit::Notification& notification) {
    namespace notify = toolkit::notify;
    // A notification without a sender gets an empty name, which matches no button.
    const std::string& name = notification.sender != nullptr ? notification.sender->Name() : std::string();
    if (notification.type == notify::kClick) {
        if (name == "btn_ok") {
            Close(1);
        } else if (name == "btn_cancel" || name == "btn_exit") {
            Close(0);
        }
    } else if (notification.type == notify::kCheckClick) {
        const auto box = std::ranges::find(modifierBoxes_, notification.sender);
        // A null sender would match a box that was not found; the null check keeps such a match
        // from setting a flag.
        if (box != modifierBoxes_.end() && *box != nullptr) {
            modifierFlags_[static_cast<std::size_t>(box - modifierBoxes_.begin())] = (*box)->IsChecked() ? 1 : 0;
        }
    } else if (notification.sender != nullptr && notification.sender == keyField_) {
        if (notification.type == notify::kSetFocus) {
            // The capture is given the current key so that Escape can restore it.
            capture_.Begin(key_);
            hookCalls_.KeyFieldFocused();
        } else if (notification.type == notify::kKillFocus) {
            // On leaving the field, the hook calls are told first and the capture ends after, the
            // reverse of the set-focus order.
            hookCalls_.KeyFieldLeft();
            capture_.End();
        }
    }
}

// Presses and releases alike set the key, so the last key event before the focus leaves wins;
// Escape gives the key back that the field had when it gained the focus, and takes the focus off it.
void CShortcutWnd::HandleCustomMessage(const platform::Message& message, bool& /*handled*/) {
    if (message.id == toolkit::kDestroyMessage) {
        hookCalls_.WindowDestroyed();
    } else if (message.id == macros::kHookEventMessage) {
        std::array<char, 64> trace{};
        // Logs both message parameters in hex before the key is taken from them.
        std::snprintf(trace.data(), trace.size(), "%zx,%zx", static_cast<std::size_t>(message.wParam),
                      static_cast<std::size_t>(message.lParam));
        platform::Trace(trace.data());
        CaptureKey(message.wParam, message.lParam);
    }
}

void CShortcutWnd::CaptureKey(platform::WParam wParam, platform::LParam lParam) {
    const macros::KeyCapture::Result captured = capture_.Take(wParam, lParam);
    // An ignored event changes neither the key nor the field.
    if (captured.outcome == macros::KeyCapture::Outcome::Ignored) {
        return;
    }
    key_ = captured.key;
    platform::Trace("iUsageID=" + std::to_string(key_));
    ShowKey();
    // After Escape the restored key is already stored and shown; only the focus still has to leave
    // the field.
    if (captured.outcome == macros::KeyCapture::Outcome::Cancelled) {
        hookCalls_.KeyFieldCancelled();
        ClearFocus();
    }
}

void CShortcutWnd::ShowKey() {
    if (keyField_ == nullptr) {
        return;
    }
    const toolkit::ResourceManager& texts = GetToolkit().GetResources();
    keyField_->SetResourceText(false);
    // The key's name depends on the keyboard layout, and names come from the toolkit's resource
    // texts through the callback.
    keyField_->SetText(
        macros::NameOfUsage(key_, keyboardLayout_, [&texts](std::string_view key) { return texts.Text(key); }));
}

}  // namespace orvex::ui
