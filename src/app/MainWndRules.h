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

// The value a driver library's message hands to the page's connection handler. A status
// message (1537, 1539) carries the mouse's two 16-bit words: (wParam << 16) XOR (lParam AND
// 0xFFFF). A presence message (1538, 1540) becomes a status word 0x7F00 with the second word 2
// for wParam 0 (detached), 1 for wParam 1 (attached) and 0 otherwise.
std::uint32_t StatusValue(platform::WParam wParam, platform::LParam lParam);
std::uint32_t PresenceValue(platform::WParam wParam);

// The DPI popup's text for a stage value in slider units: "DPI :" and the DPI.
std::string DpiPopupText(int sliderUnits);

}  // namespace orvex::app
