#include "ui/MsgWnd.h"

#include <utility>


namespace orvex::ui {
namespace {

// Shows text in the label called name, when the skin has it: a language key's text, or the
// text itself.
void ShowText(toolkit::WindowImplBase& window, std::string_view name, const std::string& text, bool isKey) {
    if (auto* label = window.FindControl<toolkit::Label>(name)) {
        label->SetText(text);
        label->SetResourceText(isKey);
    }
}

}  // namespace

CMsgWnd::CMsgWnd(std::string titleKey, std::string text, TextKind textKind)
    : titleKey_(std::move(titleKey)), text_(std::move(text)), textKind_(textKind) {}

void CMsgWnd::InitWindow() {
    SetTitleKey(titleKey_);
    ok_ = FindControl<toolkit::Button>("btn_ok");
    cancel_ = FindControl<toolkit::Button>("btn_cancel");
    ShowText(*this, "warning_title", titleKey_, true);
    ShowText(*this, "warning", text_, textKind_ == TextKind::LanguageKey);
}

// Only the two buttons act; every other notification of the box is ignored.
void CMsgWnd::Notify(const toolkit::Notification& notification) {
    if (notification.type != toolkit::notify::kClick || notification.sender == nullptr) {
        return;
    }
    if (notification.sender == ok_) {
        Close(1);
    } else if (notification.sender == cancel_) {
        Close(0);
    }
}

int ShowModalDialog(toolkit::WindowImplBase& owner, toolkit::WindowImplBase& dialog) {
    dialog.Create(owner, toolkit::Rect{0, 0, 800, 800}, toolkit::WindowStyle{.toolWindow = true});
    dialog.CenterWindow();
    return dialog.ShowModal();
}

int ShowWarning(toolkit::WindowImplBase& owner, std::string textKey) {
    CMsgWnd box("warning_title_text", std::move(textKey));
    return ShowModalDialog(owner, box);
}

int ShowWarningText(toolkit::WindowImplBase& owner, std::string text) {
    CMsgWnd box("warning_title_text", std::move(text), CMsgWnd::TextKind::Composed);
    return ShowModalDialog(owner, box);
}

}  // namespace orvex::ui
