/*
 * Prepares the orvex program to run on a scratch data folder. The constructor resolves the
 * program, chooses where its data lies, copies a build folder when one is needed and writes the
 * benchmark store there. Environment adds the variable an installed program needs, and
 * ConfirmTaken later checks that the started program holds that folder's lock.
 */
#include "ProgramWithStore.h"

#include <ostream>
#include <system_error>

#include "BenchStore.h"
#include "platform/DataFolderLock.h"
#include "platform/ProgramPaths.h"

namespace orvex::bench {
namespace {

constexpr const char* kDataFolderName = "Data";

}  // namespace

ProgramWithStore::ProgramWithStore(const std::filesystem::path& program, int profiles) {
    std::error_code error;
    // canonical fails for a missing program and resolves links, so the installed check below looks
    // at the real folder.
    const std::filesystem::path original = std::filesystem::canonical(program, error);
    if (error) {
        error_ = program.string() + ": " + error.message();
        return;
    }
    // scratch_ is the first member and is made before this body runs, so an empty path means its
    // folder could not be made.
    if (scratch_.Path().empty()) {
        error_ = "no scratch folder could be made below " + std::filesystem::temp_directory_path().string();
        return;
    }
    if (platform::FindProgramFolders(original.parent_path()).installed) {
        program_ = original;
        dataHome_ = scratch_.Path() / "data-home";
        dataFolder_ = dataHome_ / "orvex" / kDataFolderName;
    } else {
        program_ = scratch_.Path() / original.filename();
        dataFolder_ = scratch_.Path() / kDataFolderName;
        CopyBuildFolder(original);
    }
    // The store is written only into a prepared folder, and a failed write leaves its reason in
    // error_.
    if (Ready()) {
        WriteBenchProfileStore(dataFolder_, profiles, error_);
    }
}

// The program's file is copied; the resources, the driver libraries and whatever else lies
// beside it are linked. The build folder's own data stays out.
void ProgramWithStore::CopyBuildFolder(const std::filesystem::path& original) {
    std::error_code error;
    // The first failing entry stops the loop, and an unreadable folder ends it at once with error
    // set.
    for (const auto& entry : std::filesystem::directory_iterator(original.parent_path(), error)) {
        const std::filesystem::path name = entry.path().filename();
        if (name == kDataFolderName) {
            continue;
        }
        if (name == original.filename()) {
            std::filesystem::copy_file(original, program_, error);
        } else {
            std::filesystem::create_symlink(entry.path(), scratch_.Path() / name, error);
        }
        if (error) {
            break;
        }
    }
    if (error) {
        error_ = "copying " + original.parent_path().string() + " to " + scratch_.Path().string() + ": " +
                 error.message();
    }
}

LaunchedProgram::Environment ProgramWithStore::Environment(LaunchedProgram::Environment variables) const {
    if (!dataHome_.empty()) {
        variables.emplace_back("XDG_DATA_HOME", dataHome_.string());
    }
    return variables;
}

bool ProgramWithStore::ConfirmTaken(std::ostream& err) const {
    const platform::DataFolderLock lock = platform::DataFolderLock::TryAcquire(dataFolder_, "orvex-bench");
    // The bench asks for the lock itself and counts the folder as taken only when the lock is held
    // elsewhere by the program's holder. Getting the lock, or finding another holder, means the
    // program is not working on this folder.
    const bool taken = lock.GetStatus() == platform::DataFolderLock::Status::HeldElsewhere &&
                       lock.Holder() == platform::DataFolderLock::kProgramHolder;
    if (!taken) {
        err << program_.string() << " does not work on the prepared data folder " << dataFolder_.string() << "\n";
    }
    return taken;
}

}  // namespace orvex::bench
