#include "ui/MsgWnd.h"

#include <utility>


namespace orvex::ui {
namespace {

// Shows key's language text in the label called name, when the skin has it.
void ShowKey(toolkit::WindowImplBase& window, std::string_view name, const std::string& key) {
    if (auto* label = window.FindControl<toolkit::Label>(name)) {
        label->SetText(key);
        label->SetResourceText(true);
    }
}

}  // namespace

CMsgWnd::CMsgWnd(std::string titleKey, std::string textKey)
    : titleKey_(std::move(titleKey)), textKey_(std::move(textKey)) {}

void CMsgWnd::InitWindow() {
    ok_ = FindControl<toolkit::Button>("btn_ok");
    cancel_ = FindControl<toolkit::Button>("btn_cancel");
    ShowKey(*this, "warning_title", titleKey_);
    ShowKey(*this, "warning", textKey_);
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

int ShowWarning(toolkit::WindowImplBase& owner, std::string textKey) {
    CMsgWnd box("warning_title_text", std::move(textKey));
    box.Create(owner, toolkit::Rect{0, 0, 800, 800}, toolkit::WindowStyle{.toolWindow = true});
    box.CenterWindow();
    return box.ShowModal();
}

}  // namespace orvex::ui
