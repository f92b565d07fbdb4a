#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "toolkit/MenuCommand.h"
#include "toolkit/WindowImplBase.h"
#include "ui/MS_1_Page.h"
#include "ui/WindowMessages.h"

namespace orvex::ui {

// The page's window as the main window routes it: apply requests (1541) are counted, timer
// 513 turns into one, timer 514 is counted as a scroll, and the menu commands (1027) go to
// the page.
class PageWindow final : public toolkit::WindowImplBase {
public:
    explicit PageWindow(CMS_1_Page& page) : page_(page) {}

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "PageWindow"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "main.xml"; }

    int applyRequests = 0;
    int scrolls = 0;

protected:
    void HandleCustomMessage(const platform::Message& message, bool& handled) override {
        if (message.id == kApplyRequestMessage) {
            ++applyRequests;
            handled = true;
        } else if (message.id == toolkit::kMenuCommandMessage) {
            if (const std::optional<toolkit::MenuCommand> command = TakeMenuCommand(message.wParam)) {
                page_.OnAssignMenuCommand(command->name);
            }
            handled = true;
        }
    }
    void OnTimer(platform::TimerId id) override {
        KillTimer(id);
        if (id == kDelayedApplyTimer) {
            Handle()->PostMessage(kApplyRequestMessage);
        } else if (id == kSettingsScrollTimer) {
            ++scrolls;
        }
    }

private:
    CMS_1_Page& page_;
};

}  // namespace orvex::ui
