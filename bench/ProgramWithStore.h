#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "LaunchedProgram.h"

namespace orvex::bench {

// The program `orvex` made ready to start against a data folder of its own holding a store of a
// given number of profiles, so that a measurement neither depends on nor touches the data of the
// build folder or of the user. A program run from its build folder (a "res" folder beside it)
// keeps its data in "Data" beside itself: it starts from a scratch copy of that folder, its own
// file copied (it finds its folder through /proc/self/exe, which resolves symbolic links) and
// everything else but "Data" linked. An installed program keeps its data below XDG_DATA_HOME,
// which is set to a scratch folder. Everything prepared is removed on destruction.
class ProgramWithStore {
public:
    ProgramWithStore(const std::filesystem::path& program, int profiles);

    // False when the folder could not be prepared; Error() says why.
    [[nodiscard]] bool Ready() const { return error_.empty(); }
    [[nodiscard]] const std::string& Error() const { return error_; }

    // The program file to start, with Environment() added to the variables a run sets itself.
    [[nodiscard]] const std::filesystem::path& Program() const { return program_; }
    [[nodiscard]] LaunchedProgram::Environment Environment(LaunchedProgram::Environment variables = {}) const;
    [[nodiscard]] const std::filesystem::path& DataFolder() const { return dataFolder_; }

    // Whether the started program works on the prepared data folder (it holds the folder's lock,
    // which it takes before its first frame); says on err when it does not.
    bool ConfirmTaken(std::ostream& err) const;

private:
    void CopyBuildFolder(const std::filesystem::path& original);

    ScratchFolder scratch_;
    std::filesystem::path program_;
    std::filesystem::path dataFolder_;
    std::filesystem::path dataHome_;  // XDG_DATA_HOME of an installed program, else empty
    std::string error_;
};

}  // namespace orvex::bench
