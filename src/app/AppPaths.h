#pragma once

#include <filesystem>
#include <string>

namespace orvex::app {

// Folder of the running program, ending in a separator. Asked of the system at every call.
std::filesystem::path GetAppDirectory();

// What the choice of the data folder depends on.
struct DataDirectorySources {
    std::filesystem::path appDirectory;  // the program's folder
    bool appDirectoryWritable = false;   // whether this user may create files there
    std::string xdgDataHome;             // $XDG_DATA_HOME, empty when unset
    std::string home;                    // $HOME, empty when unset
    bool installed = false;              // the program runs from its installed layout
};

// The data folder, ending in a separator. A program that is not installed and lies in a folder
// its user may write to is portable and keeps its data in "Data/" beside it; any other keeps it
// in "Data/" below "$XDG_DATA_HOME/orvex" ("$HOME/.local/share/orvex" when XDG_DATA_HOME is
// unset or not an absolute path). Without either variable the program's folder is used after
// all.
std::filesystem::path ChooseDataDirectory(const DataDirectorySources& sources);

// The sources as the running program finds them.
DataDirectorySources SystemDataDirectorySources();

// Whether this process may create files in folder (its effective user and groups; root may
// write anywhere).
bool IsWritableFolder(const std::filesystem::path& folder);

// Creates folder and its parents when missing and returns it ending in a separator. A failure
// (for example a plain file of that name) is not an error here: the path is returned anyway and
// the files later written there fail in their own way.
std::filesystem::path EnsureFolder(const std::filesystem::path& folder);

// The data folder of the running program, created on demand: every store and the settings file
// live below it.
std::filesystem::path GetDataDirectory();

}  // namespace orvex::app
