#include "platform/ProgramPaths.h"

#include <string>
#include <string_view>
#include <system_error>

namespace orvex::platform {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) {
        return {};
    }
    // Once the program's file has been replaced (a package upgrade), the kernel names the old one
    // "PATH (deleted)"; the program is still installed at PATH.
    constexpr std::string_view kReplaced = " (deleted)";
    if (executable.ends_with(kReplaced) && !std::filesystem::exists(executable, error)) {
        executable.resize(executable.size() - kReplaced.size());
    }
    return executable;
}

std::filesystem::path ExecutableDirectory() {
    const std::filesystem::path executable = ExecutablePath();
    return executable.empty() ? std::filesystem::current_path() : executable.parent_path();
}

ProgramFolders FindProgramFolders(const std::filesystem::path& programDirectory) {
    // The build names the installed folders relative to the programs' folder.
    const std::filesystem::path installedResources =
        (programDirectory / ORVEX_RESOURCES_FROM_PROGRAMS).lexically_normal();
    std::error_code ignored;
    if (std::filesystem::is_directory(programDirectory / "res", ignored) ||
        !std::filesystem::is_directory(installedResources, ignored)) {
        return {programDirectory / "res", programDirectory, false};
    }
    return {installedResources, (programDirectory / ORVEX_LIBRARIES_FROM_PROGRAMS).lexically_normal(), true};
}

ProgramFolders RunningProgramFolders() { return FindProgramFolders(ExecutableDirectory()); }

}  // namespace orvex::platform
