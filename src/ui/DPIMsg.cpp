#include "ui/DPIMsg.h"

#include "toolkit/Toolkit.h"

namespace orvex::ui {

void CDPIMsg::SetText(std::string text) {
    text_ = std::move(text);
    if (label_ != nullptr) {
        label_->SetText(text_);
    }
}

// Without its label the popup stays where and as large as it was created.
void CDPIMsg::InitWindow() {
    label_ = FindControl<toolkit::Label>("dpi_label");
    if (label_ == nullptr) {
        return;
    }
    label_->SetResourceText(false);
    label_->SetText(text_);
    // Measured from the work area's size, so the popup sits 10 pixels left of and above the
    // bottom-right corner of a work area at the origin.
    const toolkit::Rect work = GetToolkit().GetFrontEnd().DesktopWorkArea();
    MoveWindow(toolkit::Rect::At({work.Width() - kSize.width - 10, work.Height() - kSize.height - 10}, kSize));
}

void CDPIMsg::OnFinalMessage() {
    label_ = nullptr;
    if (closed_) {
        closed_();
    }
}

}  // namespace orvex::ui
