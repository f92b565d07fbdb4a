#pragma once

#include <filesystem>

namespace orvex::platform {

// Folder of the running program, as the kernel reports it; skins, language files and the
// driver libraries are found there.
std::filesystem::path ExecutableDirectory();

}  // namespace orvex::platform
