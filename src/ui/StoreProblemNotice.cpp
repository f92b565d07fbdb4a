#include "ui/StoreProblemNotice.h"

#include <string>

#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/MsgWnd.h"

namespace orvex::ui {
namespace {

constexpr platform::MessageId kShowNotSaved = 1;
constexpr platform::MessageId kShowMendedProfiles = 2;
constexpr platform::MessageId kShowResetMacroButtons = 3;  // wParam: how many

}  // namespace

StoreProblemNotice::StoreProblemNotice(toolkit::WindowImplBase& mainWindow)
    : mainWindow_(mainWindow), handle_(mainWindow.GetToolkit().GetLoop().CreateWindow(*this)) {}

StoreProblemNotice::~StoreProblemNotice() { handle_->Close(); }

void StoreProblemNotice::Report(const std::filesystem::path& folder) {
    if (reported_.exchange(true)) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        folder_ = folder;
    }
    handle_->PostMessage(kShowNotSaved);
}

void StoreProblemNotice::ReportMendedProfiles(const std::filesystem::path& keptOriginal) {
    {
        const std::lock_guard lock(mutex_);
        keptOriginal_ = keptOriginal;
    }
    handle_->PostMessage(kShowMendedProfiles);
}

void StoreProblemNotice::ReportResetMacroButtons(std::size_t count) {
    handle_->PostMessage(kShowResetMacroButtons, count);
}

void StoreProblemNotice::OnMessage(const platform::Message& message) {
    std::filesystem::path folder;
    std::filesystem::path keptOriginal;
    {
        const std::lock_guard lock(mutex_);
        folder = folder_;
        keptOriginal = keptOriginal_;
    }
    const toolkit::ResourceManager& texts = mainWindow_.GetToolkit().GetResources();
    if (message.id == kShowNotSaved) {
        ShowWarningText(mainWindow_, texts.Text("store_not_saved_text") + " " + folder.string());
        return;
    }
    if (message.id == kShowResetMacroButtons) {
        ShowWarningText(mainWindow_, texts.Text("macro_buttons_reset_text") + " " + std::to_string(message.wParam));
        return;
    }
    std::string text = texts.Text("profiles_mended_text");
    if (!keptOriginal.empty()) {
        text += "\n" + texts.Text("damaged_store_kept_text") + " " + keptOriginal.string();
    }
    ShowWarningText(mainWindow_, text);
}

}  // namespace orvex::ui
