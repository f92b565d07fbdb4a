#pragma once

#include <memory>

#include "platform/BluetoothLe.h"

namespace orvex::platform {

// The Bluetooth LE stack of BlueZ on the system bus (DBUS_SYSTEM_BUS_ADDRESS when set).
// Interface paths are "<GATT service object path>#VID&02045E_PID&0086_REV&0100_D6E2B5D2C3A1",
// device hardware identifiers "BLUEZ\DEV_D6E2B5D2C3A1" and, for a device with a Modalias,
// "BLUEZ\VID&02045E_PID&0086_REV&0100". One thread of the stack owns the bus
// connection: the callers' operations run on it while they wait, and handlers are called on it.
// Without a system bus, every list is empty and every operation fails with the reason.
std::unique_ptr<BluetoothLe> ConnectSystemBluetooth();

}  // namespace orvex::platform
