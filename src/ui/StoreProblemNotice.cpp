#include "ui/StoreProblemNotice.h"

#include <string>

#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/MsgWnd.h"

namespace orvex::ui {
namespace {

constexpr platform::MessageId kShowNotice = 1;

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
    handle_->PostMessage(kShowNotice);
}

void StoreProblemNotice::OnMessage(const platform::Message& /*message*/) {
    std::filesystem::path folder;
    {
        const std::lock_guard lock(mutex_);
        folder = folder_;
    }
    const std::string& text = mainWindow_.GetToolkit().GetResources().Text("store_not_saved_text");
    ShowWarningText(mainWindow_, text + " " + folder.string());
}

}  // namespace orvex::ui
