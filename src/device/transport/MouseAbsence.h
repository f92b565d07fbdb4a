#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/BluetoothLe.h"
#include "platform/HidDevices.h"

namespace orvex {

// Why no mouse can be reached, as far as the system can tell.
enum class MouseAbsence {
    NothingFound,           // no cable or receiver is plugged in and no Bluetooth mouse is paired
    DeviceLocked,           // the cable's or the receiver's USB device is there, but may not be opened
    ReceiverWithoutMouse,   // the receiver opens; the mouse behind it is asleep or out of range
    BluetoothNotConnected,  // the mouse is paired over Bluetooth but not connected
    BluetoothOff,           // the mouse is paired over Bluetooth, and Bluetooth is off
};

// Asks the system whether a HID device is listed and opens (platform::HidDeviceAccess); it may
// keep the caller waiting.
using HidAccessQuery =
    std::function<std::optional<platform::HidAccess>(std::uint16_t vendorId, std::uint16_t productId)>;

// What the program asks the system when no mouse can be reached, and how it was put on the
// computer, which decides how the user is told to give it access to the mouse.
struct MouseSearch {
    // Null: nothing is known of the cable's and the receiver's devices.
    HidAccessQuery hidAccess;
    // An installed program brought the access rule for the cable and the receiver along; a build
    // of the source leaves it to be copied into place.
    bool installedProgram = false;
};

// Asks the HID device lists and the Bluetooth stack (null: none) what they show of the mouse, and
// tells the likeliest reason it cannot be reached: a cable or receiver that may not be opened
// (the user can put that right at once), then a receiver whose mouse is silent, then a paired
// Bluetooth mouse that is not connected. Waits for the system's answers: never call it on the
// user-interface thread.
[[nodiscard]] MouseAbsence DiagnoseAbsence(const HidAccessQuery& hidAccess, platform::BluetoothLe* bluetooth);

// The language key of the text that says why the mouse cannot be reached and what to do.
[[nodiscard]] std::string_view AbsenceTextKey(MouseAbsence absence, bool installedProgram);
// The language key of a few words for the reason, for a line beside the channel indicators.
[[nodiscard]] std::string_view AbsenceCaptionKey(MouseAbsence absence);

}  // namespace orvex
