#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::platform {

// The command that opens the mouse settings of a desktop: the first desktop named in
// currentDesktop (the XDG_CURRENT_DESKTOP form: names separated by colons, any letter case)
// whose settings are known, else the one named by session (DESKTOP_SESSION); nothing for a
// desktop whose mouse settings are not known.
std::optional<std::vector<std::string>> MouseSettingsCommand(std::string_view currentDesktop, std::string_view session);

// The same for the desktop this program runs on, from its environment.
std::optional<std::vector<std::string>> RunningDesktopMouseSettingsCommand();

}  // namespace orvex::platform
