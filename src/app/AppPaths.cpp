/*
 * Works out and creates the folder where the program keeps its data. SystemDataDirectorySources
 * gathers the inputs from the system: the program's folder, whether it can be written,
 * XDG_DATA_HOME, HOME and whether the program is installed. ChooseDataDirectory turns these into a
 * path without touching the disk, and GetDataDirectory creates the folder.
 */
#include "app/AppPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "app/Environment.h"
#include "platform/ProgramPaths.h"

namespace orvex::app {
namespace {

// Folder below which per-user data lives, or nothing when the environment names none.
std::filesystem::path UserDataHome(const DataDirectorySources& sources) {
    const std::filesystem::path xdgDataHome(sources.xdgDataHome);
    // An empty XDG_DATA_HOME is not absolute either, so it falls through to HOME, just like a
    // relative one.
    if (xdgDataHome.is_absolute()) {
        return xdgDataHome;
    }
    if (!sources.home.empty()) {
        return std::filesystem::path(sources.home) / ".local" / "share";
    }
    return {};
}

}  // namespace

std::filesystem::path GetAppDirectory() { return platform::ExecutableDirectory() / ""; }

std::filesystem::path ChooseDataDirectory(const DataDirectorySources& sources) {
    const std::filesystem::path userDataHome = UserDataHome(sources);
    // For example, an installed program with HOME=/home/u and no XDG_DATA_HOME gets
    // /home/u/.local/share/orvex/Data/. A portable program, or one with neither variable set, gets
    // Data/ in its own folder.
    const bool portable = sources.appDirectoryWritable && !sources.installed;
    const std::filesystem::path base = portable || userDataHome.empty() ? sources.appDirectory : userDataHome / "orvex";
    return base / "Data" / "";
}

DataDirectorySources SystemDataDirectorySources() {
    const std::filesystem::path appDirectory = GetAppDirectory();
    return {appDirectory, IsWritableFolder(appDirectory), EnvironmentVariable("XDG_DATA_HOME"),
            EnvironmentVariable("HOME"), platform::RunningProgramFolders().installed};
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    // AT_EACCESS checks with the effective user and groups. X_OK is also required because creating
    // entries in a folder needs search permission as well as write permission.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::filesystem::path EnsureFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Appending an empty element adds the trailing separator.
    return folder / "";
}

std::filesystem::path GetDataDirectory() { return EnsureFolder(ChooseDataDirectory(SystemDataDirectorySources())); }

}  // namespace orvex::app
