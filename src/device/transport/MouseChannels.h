#pragma once

#include <filesystem>
#include <memory>

#include "device/transport/BluetoothLink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ConnectionTracker.h"
#include "device/transport/DriverLibraries.h"
#include "device/transport/ReportSender.h"
#include "platform/BluetoothLe.h"
#include "platform/Clock.h"

namespace orvex {

// The mouse's three channels as one program builds them, the window and the command-line tool
// alike: the two driver libraries (the wired one loaded first), the Bluetooth link over the
// system's stack, the sender that picks among them by the connection state, and the watch on the
// Bluetooth mouse's interfaces. It carries out the device side of the presence rules.
class MouseChannels {
public:
    // Loads the driver libraries from libraryDirectory and opens the Bluetooth link over
    // bluetooth, which gets every status message the mouse notifies (on a thread of the stack)
    // and tells onBluetoothSubscribed after each registration for them (on the link's thread).
    // connection and clock outlive this object and pace the sender.
    MouseChannels(const std::filesystem::path& libraryDirectory, BluetoothSystem bluetooth,
                  const ConnectionMode& connection, platform::Clock& clock, GattChannel::StatusHandler onBluetoothStatus,
                  BluetoothLink::Subscribed onBluetoothSubscribed = {});
    MouseChannels(const MouseChannels&) = delete;
    MouseChannels& operator=(const MouseChannels&) = delete;

    [[nodiscard]] ReportSender& Sender() { return sender_; }

    // Starts both driver libraries, posting through post, and tells which device each opened.
    DriverLibraries::Presence StartDrivers(const DriverWindow::Post& post);
    // Whether the Bluetooth mouse is listed as a HID device now; false when the enumeration
    // cannot start (until a device change says otherwise).
    [[nodiscard]] bool BluetoothMouseListed() const;
    // From now on device interfaces coming and going reach onEvent, on a thread of the stack
    // (BluetoothLink::IsMouseInterface tells the mouse's). Nothing without a Bluetooth stack.
    void WatchDeviceInterfaces(platform::DeviceInterfaceHandler onEvent);

    // Opens and closes the devices, and starts and stops the Bluetooth search and registration,
    // as effects say.
    void Follow(const PresenceEffects& effects);
    // Waits until the Bluetooth requests made so far are done; never on the user-interface thread.
    void FlushBluetooth();

private:
    // The stack goes after the link registered with it.
    BluetoothSystem bluetoothSystem_;
    std::unique_ptr<BluetoothLink> bluetooth_;
    DriverLibraries drivers_;
    ReportSender sender_;
};

}  // namespace orvex
