#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "device/model/MacroRecord.h"
#include "storage/MacroLibrary.h"
#include "ui/FileWorker.h"

namespace orvex::toolkit {
class ResourceManager;
}

namespace orvex::ui {

// The macro library's disk work, done by the file worker so that the window never waits for the
// disk: saves of the library, and the import and export of macro files. Called on the
// user-interface thread, the only one that changes the library: a save takes the library's
// image at once and the worker writes that image; the worker's posting order keeps a later save
// from being overtaken by an earlier one.
class MacroFiles {
public:
    // Told on the file worker's thread what became of a save, and a failure's text.
    using SaveWatch = std::function<void(storage::SaveOutcome saved, const std::string& error)>;

    // store and texts outlive the work posted; saved hears of each save of the library; texts
    // words a refused import in the current language.
    MacroFiles(storage::MacroLibraryStore& store, FileWorker worker, SaveWatch saved,
               const toolkit::ResourceManager& texts);

    // Has macros written as they are now.
    void Save(const storage::MacroLibrary& macros) const;

    // Writes a copy of macro to file; failed hears why that failed.
    void Export(const MacroRecord& macro, std::filesystem::path file, FileWorkFailed failed) const;

    // Reads file and has the library file keep its macro, tried on a copy of macros, all or
    // nothing (storage::KeepImportedMacro). Once the file keeps it, the macro joins macros (which
    // outlives the import) under a free name, the library is saved again from macros, so that
    // changes made meanwhile stay too, and taken runs (the macro is the library's last);
    // otherwise failed hears why (a refused file in the user's words: ImportFailureText) and
    // nothing changed. When macros filled up meanwhile, the macro does not join, failed hears
    // that the library is full, and the file is written back from macros. Both run on the
    // user-interface thread.
    void Import(std::filesystem::path file, storage::MacroLibrary& macros, std::function<void()> taken,
                FileWorkFailed failed) const;

    [[nodiscard]] storage::MacroLibraryStore& Store() const { return store_; }
    [[nodiscard]] const FileWorker& Worker() const { return worker_; }

private:
    storage::MacroLibraryStore& store_;
    FileWorker worker_;
    SaveWatch saved_;
    const toolkit::ResourceManager& texts_;
};

}  // namespace orvex::ui
