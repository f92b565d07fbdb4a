/*
 * Works out why no mouse can be reached. It asks the HID access query about the cable's and the
 * receiver's ids and, when a stack is given, asks the Bluetooth stack about paired mice. The
 * answers are then checked in a fixed priority. Each resulting reason maps to a language key for a
 * text and for a caption, and NothingFound falls back to the generic keys.
 */
#include "device/transport/MouseAbsence.h"

#include <algorithm>
#include <vector>

#include "device/transport/BluetoothLink.h"
#include "device/transport/HidDriverLibrary.h"

namespace orvex {
namespace {

using platform::HidAccess;

// With no query, or no answer for these ids, the device counts as not listed, so it can produce
// neither the locked nor the receiver case.
HidAccess AccessOf(const HidAccessQuery& hidAccess, const DriverChannelIds& ids) {
    if (!hidAccess) {
        return HidAccess::NotListed;
    }
    return hidAccess(static_cast<std::uint16_t>(ids.vendorId), static_cast<std::uint16_t>(ids.productId))
        .value_or(HidAccess::NotListed);
}

// A node counts as a mouse when any of its hardware ids passes BluetoothLink::IsMouseInterface.
bool IsMouse(const platform::BluetoothDeviceNode& device) {
    return std::ranges::any_of(device.hardwareIds, BluetoothLink::IsMouseInterface);
}

bool IsConnected(const platform::BluetoothDeviceNode& device) {
    // A device is taken as connected unless its status has the disconnected bit set.
    return (device.status & platform::BluetoothDeviceNode::kDisconnected) == 0;
}

// A paired Bluetooth mouse that is not connected, and why; nothing when none is paired or one is
// connected.
std::optional<MouseAbsence> BluetoothAbsence(platform::BluetoothLe& bluetooth) {
    std::vector<platform::BluetoothDeviceNode> mice = bluetooth.BluetoothDevices();
    std::erase_if(mice, [](const platform::BluetoothDeviceNode& device) { return !IsMouse(device); });
    // If no paired mouse exists, or any paired mouse is connected, Bluetooth is not the reason,
    // and the diagnosis falls through to NothingFound.
    if (mice.empty() || std::ranges::any_of(mice, IsConnected)) {
        return std::nullopt;
    }
    // Only an adapter answer equal to false gives BluetoothOff; any other answer reports the
    // paired mouse as not connected.
    return bluetooth.AdapterPowered() == false ? MouseAbsence::BluetoothOff : MouseAbsence::BluetoothNotConnected;
}

}  // namespace

MouseAbsence DiagnoseAbsence(const HidAccessQuery& hidAccess, platform::BluetoothLe* bluetooth) {
    const HidAccess wired = AccessOf(hidAccess, kWiredDriverIds);
    const HidAccess receiver = AccessOf(hidAccess, kReceiverDriverIds);
    // A refusal on either device wins, even when the other one opens.
    if (wired == HidAccess::Refused || receiver == HidAccess::Refused) {
        return MouseAbsence::DeviceLocked;
    }
    // A receiver that opens while no mouse is reachable means its mouse is silent. A cable that
    // opens is not a reason here and falls through.
    if (receiver == HidAccess::Opens) {
        return MouseAbsence::ReceiverWithoutMouse;
    }
    // Bluetooth is consulted only when neither USB device explains the absence.
    if (bluetooth != nullptr) {
        if (const std::optional<MouseAbsence> absence = BluetoothAbsence(*bluetooth)) {
            return *absence;
        }
    }
    return MouseAbsence::NothingFound;
}

std::string_view AbsenceTextKey(MouseAbsence absence, bool installedProgram) {
    switch (absence) {
        case MouseAbsence::DeviceLocked:
            // The locked text depends on installedProgram, because the access rule comes with an
            // installed program but must be copied into place for a build.
            return installedProgram ? "mouse_locked_installed_text" : "mouse_locked_build_text";
        case MouseAbsence::ReceiverWithoutMouse: return "receiver_no_mouse_text";
        case MouseAbsence::BluetoothNotConnected: return "ble_not_connected_text";
        case MouseAbsence::BluetoothOff: return "ble_off_text";
        case MouseAbsence::NothingFound: break;
    }
    // NothingFound, and any value outside the enum, gives the generic no-device text.
    return "no_device_text";
}

std::string_view AbsenceCaptionKey(MouseAbsence absence) {
    switch (absence) {
        case MouseAbsence::DeviceLocked: return "mouse_locked_caption_text";
        case MouseAbsence::ReceiverWithoutMouse: return "receiver_no_mouse_caption_text";
        case MouseAbsence::BluetoothNotConnected: return "ble_not_connected_caption_text";
        case MouseAbsence::BluetoothOff: return "ble_off_caption_text";
        case MouseAbsence::NothingFound: break;
    }
    // The caption falls back to sleep_text for NothingFound.
    return "sleep_text";
}

}  // namespace orvex
