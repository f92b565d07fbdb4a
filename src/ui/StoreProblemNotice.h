#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "platform/LoopTasks.h"
#include "storage/StoreFile.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

// Tells the user what became of the stores where that is not what they left:
//   - a save that failed, in a box that names its cause: a full disk, a folder that cannot be
//     written, a store kept as it is (damaged and not copied aside, or unreadable), or another
//     error in the system's words. A cause is shown once while it lasts: again only after a
//     save has succeeded since. While the last save of either store failed, the page's line
//     "ms_1_label_not_saved" says that what the page shows is not on disk.
//   - that another program held the data folder when the window started, naming it: nothing
//     is saved in this session.
//   - that profiles of a damaged store were mended as it was loaded.
// The reports may be made on any thread (saves run on the file worker); what they show is shown
// on the user-interface thread, in the order reported.
class StoreProblemNotice {
public:
    enum class Store : std::uint8_t { Profiles, Macros };

    // mainWindow owns the boxes and the line and outlives this object; folder holds the stores.
    StoreProblemNotice(toolkit::WindowImplBase& mainWindow, std::filesystem::path folder);

    // What became of a save of store; error is the failure's text.
    void ReportSave(Store store, storage::SaveOutcome outcome, std::string error);

    // Another program, holder (the name it gave, maybe empty), holds the data folder: every save
    // of this session is refused.
    void ReportFolderBusy(std::string holder);

    // The profile store was damaged and some of its profiles were mended as it was loaded
    // (values out of range set to their factory values, a missing left click given back to
    // button 1); keptOriginal is where the damaged file was copied, empty when it could not be.
    void ReportMendedProfiles(std::filesystem::path keptOriginal);

    // count macro buttons of the stored profiles named macros the library lacks (a save cut
    // short) and were reset to their factory functions as they were loaded.
    void ReportResetMacroButtons(std::size_t count);

private:
    void ShowSave(Store store, storage::SaveOutcome outcome, const std::string& error);
    [[nodiscard]] std::string FailureText(storage::SaveFailure failure, const std::string& error) const;

    toolkit::WindowImplBase& mainWindow_;
    std::filesystem::path folder_;
    // On the user-interface thread only: whether each store's last save failed, and the causes
    // shown since a save last succeeded.
    std::array<bool, 2> failing_{};
    std::set<storage::SaveFailure> shown_;
    platform::LoopTasks tasks_;  // last: a report still on its way is dropped first
};

}  // namespace orvex::ui
