#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Message.h"

namespace orvex::app {

// Where the main window sends a command of one of its menus (the tray menu, the button
// assignment menu), by the clicked item's name compared ignoring letter case.
enum class MenuCommandTarget {
    ShowWindow,   // "configuration"
    Exit,         // "exit"
    Autostart,    // "autostart": the "start with the desktop" switch
    Page,         // a name that agrees with "ms_1" over the length of the shorter of the two
    Ignored,
};

MenuCommandTarget RouteMenuCommand(std::string_view itemName);

// The DPI popup's text for a stage value in slider units: "DPI :" and the DPI.
std::string DpiPopupText(int sliderUnits);

}  // namespace orvex::app
