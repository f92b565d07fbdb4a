#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/ColourScheme.h"

namespace orvex::app {

// The desktop's colour preference; nothing when it states none.
using DesktopColourPreference = std::function<std::optional<toolkit::ColourScheme>()>;

// The colour scheme setting, key "skin" of section "SETTING" in CONFIG.ini in the data folder:
// "dark" or "light"; nothing when the file, the section or the key is missing, or the value is
// neither.
std::optional<toolkit::ColourScheme> ReadColourSchemeSetting(const std::filesystem::path& dataDirectory);

// Stores scheme, keeping the rest of the file.
bool SaveColourSchemeSetting(const std::filesystem::path& dataDirectory, toolkit::ColourScheme scheme,
                             std::string& error);

// The scheme a start shows: the user's stored choice; until there is one, the desktop's
// preference (asked only then; none when desktopPreference is empty), else the dark scheme.
toolkit::ColourScheme StartupColourScheme(const std::filesystem::path& dataDirectory,
                                          const DesktopColourPreference& desktopPreference);

}  // namespace orvex::app
