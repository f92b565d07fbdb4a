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
    if (std::string_view(name).substr(0, compared) == kPagePrefix.substr(0, compared)) {
        return MenuCommandTarget::Page;
    }
    return MenuCommandTarget::Ignored;
}

std::uint32_t StatusValue(platform::WParam wParam, platform::LParam lParam) {
    return static_cast<std::uint32_t>(wParam << 16U) ^ static_cast<std::uint32_t>(lParam & 0xFFFF);
}

std::uint32_t PresenceValue(platform::WParam wParam) {
    constexpr std::uint32_t kPresenceWord = 0x7F000000;
    switch (wParam) {
        case 0:
            return kPresenceWord | 2U;
        case 1:
            return kPresenceWord | 1U;
        default:
            return kPresenceWord;
    }
}

std::string DpiPopupText(int sliderUnits) { return "DPI :" + std::to_string(StageDpi(sliderUnits)); }

}  // namespace orvex::app
