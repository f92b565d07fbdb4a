#pragma once

#include <string>
#include <string_view>

#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::ui {

// The message box of every warning and confirmation: a title (a language key) and a text (a
// language key, or a text the program composed), with OK ("btn_ok", result 1) and cancel
// ("btn_cancel", result 0).
class CMsgWnd final : public toolkit::WindowImplBase {
public:
    enum class TextKind { LanguageKey, Composed };

    CMsgWnd(std::string titleKey, std::string text, TextKind textKind = TextKind::LanguageKey);

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "MsgWnd"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "msg.xml"; }

protected:
    void InitWindow() override;
    void Notify(const toolkit::Notification& notification) override;

private:
    std::string titleKey_;
    std::string text_;
    TextKind textKind_;
    toolkit::Button* ok_ = nullptr;
    toolkit::Button* cancel_ = nullptr;
};

// Shows dialog as every dialog of the program shows: a tool window owned by owner, centred over
// it, run modally. Returns the dialog's result: 1 for OK, 0 otherwise.
int ShowModalDialog(toolkit::WindowImplBase& owner, toolkit::WindowImplBase& dialog);

// Shows a message box with the title "warning_title_text" and the text textKey, owned by owner
// and centred over it, and waits for it: 1 for OK, 0 otherwise.
int ShowWarning(toolkit::WindowImplBase& owner, std::string textKey);
// The same with a text the program composed (such as a language text followed by a folder).
int ShowWarningText(toolkit::WindowImplBase& owner, std::string text);

}  // namespace orvex::ui
