#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::ui {

// The DPI indicator: a small topmost popup in the bottom-right corner of the desktop showing
// one text ("dpi_label"). Its creator makes it delete itself when its window ends
// (SetDeleteOnFinalMessage) and forgets it through the closed callback.
class CDPIMsg final : public toolkit::WindowImplBase {
public:
    static constexpr toolkit::Size kSize{200, 50};

    explicit CDPIMsg(std::string text) : text_(std::move(text)) {}

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "DPIWnd"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "DPImsg.xml"; }

    [[nodiscard]] const std::string& Text() const { return text_; }
    // Takes the new text and shows it at once while the popup is open.
    void SetText(std::string text);
    // Called once the window has ended, just before the object deletes itself.
    void SetClosedCallback(std::function<void()> closed) { closed_ = std::move(closed); }

protected:
    void InitWindow() override;
    void OnFinalMessage() override;

private:
    std::string text_;
    toolkit::Label* label_ = nullptr;
    std::function<void()> closed_;
};

}  // namespace orvex::ui
