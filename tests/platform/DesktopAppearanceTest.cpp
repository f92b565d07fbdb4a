/*
 * Tests reading the desktop's colour preference from the settings portal over D-Bus and from a GTK
 * theme name. A private bus stands in for the session bus. FakeSettingsPortal registers the
 * portal's Read method there and serves it from its own event loop thread, so
 * PortalColourPreference can call it synchronously with a timeout. Each row builds a fresh portal
 * whose answer is a value or a thrown D-Bus error.
 */
#include "platform/DesktopAppearance.h"

#include <sdbus-c++/sdbus-c++.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/PrivateSystemBus.h"

namespace orvex::platform {
namespace {

using namespace std::chrono_literals;

// The desktop's settings portal on a bus of the test's own, answering "color-scheme" of
// "org.freedesktop.appearance" with what answer gives.
class FakeSettingsPortal {
public:
    FakeSettingsPortal(const std::string& busAddress, std::function<sdbus::Variant()> answer)
        : bus_(sdbus::createSessionBusConnectionWithAddress(busAddress)), answer_(std::move(answer)) {
        bus_->requestName("org.freedesktop.portal.Desktop");
        object_ = sdbus::createObject(*bus_, "/org/freedesktop/portal/desktop");
        object_->registerMethod("Read")
            .onInterface("org.freedesktop.portal.Settings")
            .implementedAs([this](const std::string& group, const std::string& key) {
                // Any other group or key gets the portal's NotFound error.
                if (group != "org.freedesktop.appearance" || key != "color-scheme") {
                    throw sdbus::Error("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
                }
                return answer_();
            });
        object_->finishRegistration();
        // Requests are served on the connection's own thread, which the destructor stops before
        // the members go.
        bus_->enterEventLoopAsync();
    }
    ~FakeSettingsPortal() { bus_->leaveEventLoop(); }
    FakeSettingsPortal(const FakeSettingsPortal&) = delete;
    FakeSettingsPortal& operator=(const FakeSettingsPortal&) = delete;

private:
    // Members are destroyed in reverse order, so object_ goes before the connection it was
    // registered on.
    std::unique_ptr<sdbus::IConnection> bus_;
    std::function<sdbus::Variant()> answer_;
    std::unique_ptr<sdbus::IObject> object_;
};

struct PortalCase {
    std::function<sdbus::Variant()> answer;
    ColourPreference preference;
    const char* what;
};

TEST(PortalColourPreference, ReadsTheAppearanceSettingInEitherWrapping) {
    // The value may be wrapped in one variant or two. 1 gives Dark and 2 gives Light, while 0, an
    // unknown number, a string or an error all give None.
    const PortalCase cases[] = {
        {[] { return sdbus::Variant(sdbus::Variant(std::uint32_t{1})); }, ColourPreference::Dark, "dark, wrapped twice"},
        {[] { return sdbus::Variant(sdbus::Variant(std::uint32_t{2})); }, ColourPreference::Light, "light, wrapped twice"},
        {[] { return sdbus::Variant(std::uint32_t{1}); }, ColourPreference::Dark, "dark, wrapped once"},
        {[] { return sdbus::Variant(std::uint32_t{2}); }, ColourPreference::Light, "light, wrapped once"},
        {[] { return sdbus::Variant(sdbus::Variant(std::uint32_t{0})); }, ColourPreference::None, "no preference"},
        {[] { return sdbus::Variant(sdbus::Variant(std::uint32_t{7})); }, ColourPreference::None, "a value it does not know"},
        {[] { return sdbus::Variant(std::string("dark")); }, ColourPreference::None, "a value of another type"},
        {[]() -> sdbus::Variant { throw sdbus::Error("org.freedesktop.portal.Error.NotFound", "not found"); },
         ColourPreference::None, "a portal without the setting"},
    };
    const test::PrivateSystemBus bus;
    for (const PortalCase& c : cases) {
        // Each portal holds the well-known name only for its own row, so one row's answer never
        // reaches the next.
        const FakeSettingsPortal portal(bus.Address(), c.answer);
        EXPECT_EQ(PortalColourPreference(bus.Address(), 5s), c.preference) << c.what;
    }
}

TEST(PortalColourPreference, NoPortalOrNoBusIsNoPreference) {
    const test::PrivateSystemBus bus;
    EXPECT_EQ(PortalColourPreference(bus.Address(), 5s), ColourPreference::None) << "nobody serves the portal";
    // A bus address that cannot be reached must also give None, not throw.
    EXPECT_EQ(PortalColourPreference("unix:path=/nonexistent/bus", 5s), ColourPreference::None) << "no bus";
}

TEST(GtkThemeColourPreference, ADarkVariantIsDarkAnyOtherThemeLight) {
    const struct {
        const char* theme;
        ColourPreference preference;
    } cases[] = {
        {"Adwaita:dark", ColourPreference::Dark}, {"Adwaita-dark", ColourPreference::Dark},
        {"Adwaita", ColourPreference::Light},     {"Adwaita:light", ColourPreference::Light},
        {"darkness", ColourPreference::Light},    {"", ColourPreference::None},
    };
    // Only a :dark suffix or a -dark ending counts as dark, not the word inside a name. Any other
    // non-empty theme is light, and an empty one gives None.
    for (const auto& c : cases) {
        EXPECT_EQ(GtkThemeColourPreference(c.theme), c.preference) << c.theme;
    }
}

}  // namespace
}  // namespace orvex::platform
