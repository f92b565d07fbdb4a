/*
 * Export and Import post their disk work to the MacroFiles worker's job queue and report back
 * through its results queue. Export hands the worker a shared copy of the profile. Import runs in
 * two phases. On the worker it reads the file and tries to keep the profile against copies of both
 * lists. On the results side it checks again against the live lists under the session lock, adds
 * and selects the profile, and asks for both stores to be saved.
 */
#include "ui/ProfileFiles.h"

#include <memory>
#include <string>
#include <utility>

#include "ui/ExchangeDialogs.h"

namespace orvex::ui {

ProfileFiles::ProfileFiles(ProfileSession& session, storage::ProfileList& profiles, storage::MacroLibrary& macros,
                           storage::ProfileStore& profileStore, const MacroFiles& macroFiles,
                           const toolkit::ResourceManager& texts)
    : session_(session),
      profiles_(profiles),
      macros_(macros),
      profileStore_(profileStore),
      macroFiles_(macroFiles),
      texts_(texts) {}

void ProfileFiles::Export(const ProfileRecord& profile, std::filesystem::path file, FileWorkFailed failed) const {
    PostFileWrite(
        macroFiles_.Worker(),
        [copy = std::make_shared<const ProfileRecord>(profile), file = std::move(file)](std::string& error) {
            return storage::ExportProfile(*copy, file, error);
        },
        std::move(failed));
}

// The worker copies the profile list under the lock (another thread may save it meanwhile, never
// change it); the library, which only this thread touches, is copied here.
void ProfileFiles::Import(std::filesystem::path file, std::function<void(const storage::ImportedProfile&)> taken,
                          FileWorkFailed failed) const {
    // The macro library is copied before posting, so the worker never reads the live library.
    auto trialMacros = std::make_shared<storage::MacroLibrary>();
    storage::AppendCopies(*trialMacros, macros_);
    macroFiles_.Worker().jobs.Post([this, file = std::move(file), trialMacros, taken = std::move(taken),
                                    failed = std::move(failed)] {
        storage::ImportedFile found;
        std::string error;
        std::shared_ptr<const ProfileRecord> profile = storage::ReadProfileFile(file, found, error);
        bool kept = false;
        // A null profile leaves kept false, and the failure is then worded from found and error.
        if (profile != nullptr) {
            storage::ProfileList trialProfiles;
            // The lock is held only while the header and records are copied.
            session_.RunLocked([&] {
                trialProfiles.Header() = profiles_.Header();
                storage::AppendCopies(trialProfiles, profiles_);
            });
            const storage::ImportStores stores{profileStore_, macroFiles_.Store(), {}};
            kept = storage::KeepImportedProfile(std::make_unique<ProfileRecord>(*profile), found, trialProfiles,
                                                *trialMacros, stores, error)
                       .has_value();
        }
        // Everything is captured by value, because the worker's locals are gone when the result
        // runs.
        macroFiles_.Worker().results.Post([this, kept, file, profile, found, error, taken, failed] {
            if (!kept) {
                failed(ImportFailureText(texts_, kProfileFiles, file, found, error));
                return;
            }
            // The lists may have filled up while the import was tried on their copies; the files
            // then hold those copies, and are written back from the lists without the import.
            storage::ImportedProfile imported;
            std::string full;
            bool fits = false;
            session_.RunLocked([&] {
                // The lists may have grown since the trial, so the fit is checked again against
                // the live lists; when it does not fit, full receives the failure text.
                fits = storage::ImportedProfileFits(*profile, profiles_, macros_, full);
                if (fits) {
                    imported = storage::AddImportedProfile(std::make_unique<ProfileRecord>(*profile), found, profiles_,
                                                           macros_);
                    profiles_.Select(imported.index);
                }
            });
            // A save is requested in both outcomes, so the files are written back from the lists.
            session_.RequestSaveStore();
            // The library is saved when the import did not fit or when it added macros.
            if (!fits || imported.macrosAdded > 0) {
                macroFiles_.Save(macros_);
            }
            if (!fits) {
                failed(full);
                return;
            }
            taken(imported);
        });
    });
}

}  // namespace orvex::ui
