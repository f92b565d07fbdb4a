/*
 * Sends a clicked menu item to its handler by comparing its upper-cased name, and builds the DPI
 * popup's text.
 */
#include "app/MainWndRules.h"

#include <algorithm>

#include "device/model/StoredValues.h"
#include "platform/TextCase.h"

namespace orvex::app {

MenuCommandTarget RouteMenuCommand(std::string_view itemName) {
    const std::string name = platform::ToUpperCase(itemName);
    if (name == "CONFIGURATION") {
        return MenuCommandTarget::ShowWindow;
    }
    if (name == "EXIT") {
        return MenuCommandTarget::Exit;
    }
    if (name == "AUTOSTART") {
        return MenuCommandTarget::Autostart;
    }
    constexpr std::string_view kPagePrefix = "MS_1";
    const std::size_t compared = std::min(name.size(), kPagePrefix.size());
    // Only the shorter length is compared: "MS" and "ms_1_key" both route to Page, and an empty
    // name does too, because zero characters are compared.
    if (std::string_view(name).substr(0, compared) == kPagePrefix.substr(0, compared)) {
        return MenuCommandTarget::Page;
    }
    return MenuCommandTarget::Ignored;
}

std::string DpiPopupText(int sliderUnits) { return "DPI :" + std::to_string(StageDpi(sliderUnits)); }

}  // namespace orvex::app
