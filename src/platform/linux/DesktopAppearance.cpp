/*
 * Reads the desktop's light or dark preference, first from the settings portal over a session-bus
 * connection opened for that one call, then, when the portal yields nothing, from the suffix of
 * GTK_THEME. A portal failure, a timeout or an unknown value all end as None rather than as an
 * error.
 */
#include "platform/DesktopAppearance.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/Trace.h"

namespace orvex::platform {
namespace {

// Bounds the portal call in DesktopColourPreference, so a missing or slow portal delays the
// GTK_THEME fallback by at most half a second.
constexpr std::chrono::milliseconds kPortalPatience{500};

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalObject = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr std::uint32_t kPrefersDark = 1;
constexpr std::uint32_t kPrefersLight = 2;

std::unique_ptr<sdbus::IConnection> SessionBus(const std::string& address) {
    // An empty address picks the default session bus; a given one lets a caller point at another
    // bus.
    return address.empty() ? sdbus::createSessionBusConnection() : sdbus::createSessionBusConnectionWithAddress(address);
}

// Portals before version 2 of the interface wrap the value in one more variant.
std::uint32_t ColourSchemeValue(sdbus::Variant value) {
    if (value.containsValueOfType<sdbus::Variant>()) {
        value = value.get<sdbus::Variant>();
    }
    // Anything but a 32-bit unsigned number gives 0, which the switch below turns into None.
    return value.containsValueOfType<std::uint32_t>() ? value.get<std::uint32_t>() : 0;
}

}  // namespace

ColourPreference PortalColourPreference(const std::string& busAddress, std::chrono::milliseconds timeout) {
    try {
        const std::unique_ptr<sdbus::IConnection> bus = SessionBus(busAddress);
        // The proxy is declared after the connection it refers to, so it is destroyed first.
        const std::unique_ptr<sdbus::IProxy> portal = sdbus::createProxy(*bus, kPortalService, kPortalObject);
        sdbus::Variant value;
        portal->callMethod("Read")
            .onInterface(kSettingsInterface)
            .withTimeout(timeout)
            .withArguments("org.freedesktop.appearance", "color-scheme")
            .storeResultsTo(value);
        switch (ColourSchemeValue(std::move(value))) {
            case kPrefersDark:
                return ColourPreference::Dark;
            case kPrefersLight:
                return ColourPreference::Light;
            default:
                return ColourPreference::None;
        }
    } catch (const std::exception& error) {
        Trace(std::string("no colour preference from the desktop's settings portal: ") + error.what());
        return ColourPreference::None;
    }
}

ColourPreference GtkThemeColourPreference(std::string_view gtkTheme) {
    if (gtkTheme.empty()) {
        return ColourPreference::None;
    }
    // For example "Adwaita:dark" and "Arc-dark" give Dark and "Adwaita" gives Light: any theme
    // that is set but lacks those suffixes counts as light.
    return gtkTheme.ends_with(":dark") || gtkTheme.ends_with("-dark") ? ColourPreference::Dark : ColourPreference::Light;
}

ColourPreference DesktopColourPreference() {
    const ColourPreference portal = PortalColourPreference({}, kPortalPatience);
    if (portal != ColourPreference::None) {
        return portal;
    }
    const char* gtkTheme = std::getenv("GTK_THEME");
    return GtkThemeColourPreference(gtkTheme != nullptr ? gtkTheme : "");
}

}  // namespace orvex::platform
