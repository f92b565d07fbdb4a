#pragma once

#include <filesystem>
#include <string_view>

namespace orvex::app {

// The program's settings file: "CONFIG.ini" in the data folder, its values in section "SETTING".
inline constexpr std::string_view kSettingsSection = "SETTING";

inline std::filesystem::path SettingsFile(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "CONFIG.ini";
}

}  // namespace orvex::app
