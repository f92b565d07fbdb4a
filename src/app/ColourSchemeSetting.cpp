/*
 * Reads and stores the colour scheme as the "skin" key of the settings file. StartupColourScheme
 * prefers the stored value, then the desktop's preference, then dark.
 */
#include "app/ColourSchemeSetting.h"

#include <string_view>

#include "app/IniFile.h"
#include "app/SettingsFile.h"

namespace orvex::app {
namespace {

constexpr std::string_view kKey = "skin";
constexpr std::string_view kDark = "dark";
constexpr std::string_view kLight = "light";

}  // namespace

std::optional<toolkit::ColourScheme> ReadColourSchemeSetting(const std::filesystem::path& dataDirectory) {
    const std::optional<std::string> value = ReadIniString(SettingsFile(dataDirectory), kSettingsSection, kKey);
    // A missing value (nullopt) compares unequal to both names. The comparison is case-sensitive,
    // so "Dark" counts as no setting.
    if (value == kDark) {
        return toolkit::ColourScheme::Dark;
    }
    if (value == kLight) {
        return toolkit::ColourScheme::Light;
    }
    return std::nullopt;
}

bool SaveColourSchemeSetting(const std::filesystem::path& dataDirectory, toolkit::ColourScheme scheme,
                             std::string& error) {
    // Any scheme other than Light is stored as "dark".
    return WriteIniString(SettingsFile(dataDirectory), kSettingsSection, kKey,
                          scheme == toolkit::ColourScheme::Light ? kLight : kDark, error);
}

toolkit::ColourScheme StartupColourScheme(const std::filesystem::path& dataDirectory,
                                          const DesktopColourPreference& desktopPreference) {
    if (const std::optional<toolkit::ColourScheme> stored = ReadColourSchemeSetting(dataDirectory)) {
        return *stored;
    }
    // An empty std::function is never called, so it counts as no preference.
    const std::optional<toolkit::ColourScheme> desktop = desktopPreference ? desktopPreference() : std::nullopt;
    return desktop.value_or(toolkit::ColourScheme::Dark);
}

}  // namespace orvex::app
