/*
 * Runs the macro library's disk work as jobs on the file worker, and hands import results back
 * through the worker's results queue. Save takes an image of the library on the calling thread, so
 * the job writes that snapshot and not whatever the library holds later. Import first tries the
 * macro on a copy of the library on the worker. Back on the results side, it checks the real
 * library for room again, adds the macro and saves.
 */
#include "ui/MacroFiles.h"

#include <memory>
#include <utility>
#include <vector>

#include "storage/Exchange.h"
#include "ui/ExchangeDialogs.h"

namespace orvex::ui {

MacroFiles::MacroFiles(storage::MacroLibraryStore& store, FileWorker worker, SaveWatch saved,
                       const toolkit::ResourceManager& texts)
    : store_(store), worker_(worker), saved_(std::move(saved)), texts_(texts) {}

void MacroFiles::Save(const storage::MacroLibrary& macros) const {
    // The image is built before posting, so edits made to macros after this call are not part of
    // this save.
    worker_.jobs.Post([&store = store_, saved = saved_, image = storage::MacroLibraryImage(macros)]() mutable {
        std::string error;
        const storage::SaveOutcome outcome = store.SaveMacroLibraryImage(std::move(image), error);
        // An empty SaveWatch is allowed; the outcome and error are then dropped.
        if (saved) {
            saved(outcome, error);
        }
    });
}

void MacroFiles::Export(const MacroRecord& macro, std::filesystem::path file, FileWorkFailed failed) const {
    // The job holds its own copy of the record, so the caller's macro may change or go away before
    // the worker runs.
    PostFileWrite(
        worker_,
        [copy = macro, file = std::move(file)](std::string& error) { return storage::ExportMacro(copy, file, error); },
        std::move(failed));
}

void MacroFiles::Import(std::filesystem::path file, storage::MacroLibrary& macros,
                        std::function<void()> taken, FileWorkFailed failed) const {
    // The copy is made here, on the thread that changes macros, so the worker only ever reads the
    // trial copy.
    auto trial = std::make_shared<storage::MacroLibrary>();
    storage::AppendCopies(*trial, macros);
    worker_.jobs.Post([this, &macros, file = std::move(file), trial, taken = std::move(taken),
                       failed = std::move(failed)] {
        storage::ImportedFile found;
        std::string error;
        std::shared_ptr<const MacroRecord> macro = storage::ReadMacroFile(file, found, error);
        // kept is false when the file yields no macro or KeepImportedMacro refuses it; error then
        // holds the reason.
        const bool kept = macro != nullptr &&
                          storage::KeepImportedMacro(std::make_unique<MacroRecord>(*macro), found, *trial, store_, error);
        worker_.results.Post([this, &macros, kept, file, macro, found, error, taken, failed] {
            if (!kept) {
                failed(ImportFailureText(texts_, kMacroFiles, file, found, error));
                return;
            }
            // The library may have filled up while the import was tried on its copy; the file
            // then holds that copy, and is written back from the library without the import.
            std::string full;
            if (!storage::ImportedMacroFits(macros, full)) {
                Save(macros);
                failed(full);
                return;
            }
            // A new record is made from the shared const macro for the library to own.
            storage::AddImportedMacro(std::make_unique<MacroRecord>(*macro), found, macros);
            // Saved after the add, so the file gets the import together with any edits made
            // meanwhile.
            Save(macros);
            taken();
        });
    });
}

}  // namespace orvex::ui
