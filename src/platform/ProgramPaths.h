#pragma once

#include <filesystem>

namespace orvex::platform {

// The running program's file, as the kernel reports it; empty when it cannot tell.
std::filesystem::path ExecutablePath();

// Folder of the running program (the current folder when the kernel cannot tell).
std::filesystem::path ExecutableDirectory();

// Where a program finds what it loads at run time. An installed program (no resource folder
// "res" beside it, but the installed one relative to it) finds the libraries and the resources
// in folders of their own, named relative to the program's folder (bin/ -> lib/orvex/ and
// share/orvex/). Any other program runs from its build folder or a copy of it: its libraries
// lie beside it and its resources in "res" beside it.
struct ProgramFolders {
    std::filesystem::path resources;  // skins, language files, pictures
    std::filesystem::path libraries;  // the driver libraries and the hook library
    bool installed = false;
};

ProgramFolders FindProgramFolders(const std::filesystem::path& programDirectory);

// The folders of the running program.
ProgramFolders RunningProgramFolders();

}  // namespace orvex::platform
