/*
 * Takes store problem reports from any thread and posts each one onto the user-interface loop
 * through tasks_, where it opens a warning box. Save outcomes update failing_, one entry per
 * store, which shows or hides the not-saved line. They also update shown_, the causes already
 * shown; a cause is shown again only after a successful save clears that set. FailureText builds a
 * box's text from resource strings, the store folder and the system's error text.
 */
#include "ui/StoreProblemNotice.h"

#include <algorithm>
#include <utility>

#include "device/model/TextField.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"
#include "ui/DisplayName.h"
#include "ui/MsgWnd.h"
#include "ui/PageControlNames.h"

namespace orvex::ui {

StoreProblemNotice::StoreProblemNotice(toolkit::WindowImplBase& mainWindow, std::filesystem::path folder)
    : mainWindow_(mainWindow), folder_(std::move(folder)), tasks_(mainWindow.GetToolkit().GetLoop()) {}

void StoreProblemNotice::ReportSave(Store store, storage::SaveOutcome outcome, std::string error) {
    // The error text is moved into the task, so the caller's string is not needed once this
    // returns.
    tasks_.Post([this, store, outcome, error = std::move(error)] { ShowSave(store, outcome, error); });
}

void StoreProblemNotice::ReportFolderBusy(std::string holder) {
    tasks_.Post([this, holder = std::move(holder)] {
        // Marking FolderBusy as shown means later save failures with that cause open no second box
        // until a save succeeds.
        shown_.insert(storage::SaveFailure::FolderBusy);
        std::string text = FailureText(storage::SaveFailure::FolderBusy, {});
        // With an empty holder, only the busy text is shown.
        if (!holder.empty()) {
            text += "\n" + mainWindow_.GetToolkit().GetResources().Text("data_folder_holder_text") + " " +
                    DisplayName(ToUtf16(holder));
        }
        ShowWarningText(mainWindow_, text);
    });
}

void StoreProblemNotice::ReportResetMacroButtons(std::size_t count) {
    tasks_.Post([this, count] {
        ShowWarningText(mainWindow_,
                        mainWindow_.GetToolkit().GetResources().Text("macro_buttons_reset_text") + " " +
                            std::to_string(count));
    });
}

void StoreProblemNotice::ReportMendedProfiles(std::filesystem::path keptOriginal) {
    tasks_.Post([this, keptOriginal = std::move(keptOriginal)] {
        const toolkit::ResourceManager& texts = mainWindow_.GetToolkit().GetResources();
        std::string text = texts.Text("profiles_mended_text");
        if (!keptOriginal.empty()) {
            text += "\n" + texts.Text("damaged_store_kept_text") + " " + keptOriginal.string();
        }
        ShowWarningText(mainWindow_, text);
    });
}

// The state is brought up to date before the box opens: reports that arrive while it is open
// (its modal loop runs them) find their cause shown already.
void StoreProblemNotice::ShowSave(Store store, storage::SaveOutcome outcome, const std::string& error) {
    const std::optional<storage::SaveFailure> failure = outcome.Failure();
    // The store's enum value is the index: Profiles 0, Macros 1.
    failing_[static_cast<std::size_t>(store)] = failure.has_value();
    if (toolkit::Control* line = mainWindow_.FindControl(kNotSavedLabel)) {
        // The line stays visible while either store's last save failed: a failed profile save
        // followed by a good macro save still shows it.
        line->SetVisible(std::ranges::any_of(failing_, [](bool failing) { return failing; }));
    }
    if (!failure) {
        // A success forgets every cause shown so far, FolderBusy included.
        shown_.clear();
    } else if (shown_.insert(*failure).second) {
        ShowWarningText(mainWindow_, FailureText(*failure, error));
    }
}

std::string StoreProblemNotice::FailureText(storage::SaveFailure failure, const std::string& error) const {
    const toolkit::ResourceManager& texts = mainWindow_.GetToolkit().GetResources();
    switch (failure) {
        case storage::SaveFailure::DiskFull:
            return texts.Text("store_disk_full_text") + " " + folder_.string();
        case storage::SaveFailure::ReadOnly:
            return texts.Text("store_read_only_text") + " " + folder_.string();
        case storage::SaveFailure::StoreKept:
            return texts.Text("store_not_saved_text") + " " + folder_.string();
        case storage::SaveFailure::FolderBusy:
            return texts.Text("data_folder_busy_text");
        // Other leaves the switch and gets the general text followed by the system's error.
        case storage::SaveFailure::Other:
            break;
    }
    return texts.Text("store_save_failed_text") + " " + error;
}

}  // namespace orvex::ui
