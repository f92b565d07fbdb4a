/*
 * Checks the main window's pure rules: which target each menu command name reaches, case aside,
 * and the text the DPI popup shows for a slider value.
 */
#include "app/MainWndRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orvex::app {
namespace {

// Only whole names reach ShowWindow, Exit and Autostart. A name starting with "ms_1" or one that
// is a case-blind prefix of "ms_1", even the empty name, reaches Page.
TEST(MainWndRulesTest, MenuCommandsByNameIgnoringCase) {
    const struct {
        const char* name;
        MenuCommandTarget target;
    } cases[] = {
        {"configuration", MenuCommandTarget::ShowWindow},
        {"CONFIGURATION", MenuCommandTarget::ShowWindow},
        {"Configuration", MenuCommandTarget::ShowWindow},
        {"exit", MenuCommandTarget::Exit},
        {"EXIT", MenuCommandTarget::Exit},
        {"eXiT", MenuCommandTarget::Exit},
        {"autostart", MenuCommandTarget::Autostart},
        {"AutoStart", MenuCommandTarget::Autostart},
        {"autostart_now", MenuCommandTarget::Ignored},
        {"ms_1_dpi_up", MenuCommandTarget::Page},
        {"MS_1_DPI_UP", MenuCommandTarget::Page},
        {"ms_1", MenuCommandTarget::Page},
        // shorter than "ms_1": compared over its own length
        {"ms_", MenuCommandTarget::Page},
        {"M", MenuCommandTarget::Page},
        {"", MenuCommandTarget::Page},
        {"ms_2_dpi_up", MenuCommandTarget::Ignored},
        {"menu_media", MenuCommandTarget::Ignored},
        {"exit_now", MenuCommandTarget::Ignored},
        {"configure", MenuCommandTarget::Ignored},
        {"x", MenuCommandTarget::Ignored},
    };
    for (const auto& c : cases) {
        // The quoted name identifies a failing row, the empty one included.
        EXPECT_EQ(RouteMenuCommand(c.name), c.target) << '"' << c.name << '"';
    }
}

// Up to 200 each unit is 50 DPI (16 gives 800); above 200 each unit adds 100 (220 gives 10000 plus
// 2000).
TEST(MainWndRulesTest, DpiPopupTextFollowsTheSliderUnits) {
    EXPECT_EQ(DpiPopupText(16), "DPI :800");
    EXPECT_EQ(DpiPopupText(200), "DPI :10000");
    EXPECT_EQ(DpiPopupText(201), "DPI :10100");
    EXPECT_EQ(DpiPopupText(220), "DPI :12000");
}

}  // namespace
}  // namespace orvex::app
