/*
 * Picks the command that opens the running desktop's mouse settings panel. The XDG_CURRENT_DESKTOP
 * value is split at colons, and each entry, lower-cased, is looked up in a fixed table, where the
 * first hit wins. DESKTOP_SESSION is tried only when no entry matches, and no match at all gives
 * nullopt.
 */
#include "platform/MouseSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace orvex::platform {
namespace {

struct DesktopSettings {
    std::string_view desktop;  // lower case, as the environment names it
    std::vector<std::string> command;
};

// Built once on the first call; names are compared exactly, so the table entries must stay lower
// case to match the lowered input.
const std::array<DesktopSettings, 11>& KnownDesktops() {
    static const std::array<DesktopSettings, 11> kDesktops{{
        {"gnome", {"gnome-control-center", "mouse"}},
        {"ubuntu", {"gnome-control-center", "mouse"}},
        {"unity", {"gnome-control-center", "mouse"}},
        {"kde", {"systemsettings", "kcm_mouse"}},
        {"plasma", {"systemsettings", "kcm_mouse"}},
        {"xfce", {"xfce4-mouse-settings"}},
        {"x-cinnamon", {"cinnamon-settings", "mouse"}},
        {"cinnamon", {"cinnamon-settings", "mouse"}},
        {"mate", {"mate-mouse-properties"}},
        {"lxqt", {"lxqt-config-input"}},
        {"budgie", {"budgie-control-center", "mouse"}},
    }};
    return kDesktops;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // Casting to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return lower;
}

std::optional<std::vector<std::string>> CommandOf(std::string_view desktop) {
    const std::string name = Lower(desktop);
    for (const DesktopSettings& known : KnownDesktops()) {
        if (name == known.desktop) {
            return known.command;
        }
    }
    return std::nullopt;
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, which matches no table entry.
    return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::vector<std::string>> MouseSettingsCommand(std::string_view currentDesktop, std::string_view session) {
    while (!currentDesktop.empty()) {
        const std::size_t colon = currentDesktop.find(':');
        if (auto command = CommandOf(currentDesktop.substr(0, colon))) {
            return command;
        }
        // For example "ubuntu:GNOME" tries "ubuntu" first and then "GNOME"; with no colon, find
        // gives npos, substr takes the whole rest, and the loop ends after that entry.
        currentDesktop = colon == std::string_view::npos ? std::string_view() : currentDesktop.substr(colon + 1);
    }
    return CommandOf(session);
}

std::optional<std::vector<std::string>> RunningDesktopMouseSettingsCommand() {
    return MouseSettingsCommand(Environment("XDG_CURRENT_DESKTOP"), Environment("DESKTOP_SESSION"));
}

}  // namespace orvex::platform
