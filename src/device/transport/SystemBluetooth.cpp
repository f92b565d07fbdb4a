/*
 * Wires the Bluetooth stack and a HID-list check for the mouse's ids, plus HID access and the
 * installed program folder, into their bundles.
 */
#include "device/transport/SystemBluetooth.h"

#include "platform/HidDevices.h"
#include "platform/ProgramPaths.h"
#include "platform/linux/BluezBluetoothLe.h"

namespace orvex {

BluetoothSystem SystemBluetooth() {
    return {platform::ConnectSystemBluetooth(),
            [] { return platform::HidDeviceListed(BluetoothLink::kVendorId, BluetoothLink::kProductId); }};
}

MouseSearch SystemMouseSearch() {
    return {platform::HidDeviceAccess, platform::RunningProgramFolders().installed};
}

}  // namespace orvex
