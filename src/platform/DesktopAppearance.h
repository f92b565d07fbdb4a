#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orvex::platform {

// Whether the desktop asks programs for dark or light windows.
enum class ColourPreference { None, Dark, Light };

// What the desktop's settings portal says ("color-scheme" of "org.freedesktop.appearance":
// 1 dark, 2 light) on the session bus at busAddress (empty: the user's session bus). None when it
// says neither, is not there, or does not answer within timeout.
ColourPreference PortalColourPreference(const std::string& busAddress, std::chrono::milliseconds timeout);

// What a GTK theme name (as GTK_THEME holds it: "Adwaita:dark", "Adwaita-dark", "Adwaita") says:
// a dark variant is dark, any other theme light; none for no name.
ColourPreference GtkThemeColourPreference(std::string_view gtkTheme);

// The running desktop's preference: its settings portal's, else the one of the GTK theme the
// environment names. Waits at most half a second for the portal.
ColourPreference DesktopColourPreference();

}  // namespace orvex::platform
