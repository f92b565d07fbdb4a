#pragma once

#include <filesystem>
#include <functional>

#include "device/model/ProfileRecord.h"
#include "device/model/ProfileSession.h"
#include "storage/Exchange.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileList.h"
#include "storage/ProfileStore.h"
#include "ui/FileWorker.h"
#include "ui/MacroFiles.h"

namespace orvex::toolkit {
class ResourceManager;
}

namespace orvex::ui {

// The import and export of profile files, done by the file worker so that the window never
// waits for the disk. Called on the user-interface thread; the lists change only there, under
// the session's lock.
class ProfileFiles {
public:
    // Everything outlives the work posted; macroFiles saves the library (on the same worker);
    // texts words a refused import in the current language.
    ProfileFiles(ProfileSession& session, storage::ProfileList& profiles, storage::MacroLibrary& macros,
                 storage::ProfileStore& profileStore, const MacroFiles& macroFiles,
                 const toolkit::ResourceManager& texts);

    // Writes a copy of profile to file; failed hears why that failed.
    void Export(const ProfileRecord& profile, std::filesystem::path file, FileWorkFailed failed) const;

    // Reads file and has both stores keep its profile (and the macros of its macro buttons),
    // tried on copies of the lists, all or nothing (storage::KeepImportedProfile). Once both
    // files keep it, the profile joins the lists under the lock as the selected profile, both
    // stores are saved again from the lists, so that changes made meanwhile stay too, and taken
    // gets where it went; otherwise failed hears why (a file refused for what it holds, see
    // storage::ReadProfileFile, in the user's words: ImportFailureText), and neither the lists nor the
    // files changed. When the lists filled up meanwhile, the profile does not join, failed hears
    // which list is full, and both files are written back from the lists. Both run on the
    // user-interface thread.
    void Import(std::filesystem::path file, std::function<void(const storage::ImportedProfile&)> taken,
                FileWorkFailed failed) const;

private:
    ProfileSession& session_;
    storage::ProfileList& profiles_;
    storage::MacroLibrary& macros_;
    storage::ProfileStore& profileStore_;
    const MacroFiles& macroFiles_;
    const toolkit::ResourceManager& texts_;
};

}  // namespace orvex::ui
