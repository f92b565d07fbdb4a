#pragma once

#include "device/transport/BluetoothLink.h"

namespace orvex {

// The system's Bluetooth stack (on the system bus) and the HID enumeration that tells whether
// the Bluetooth mouse is there at start-up. Without a Bluetooth service the stack lists nothing.
BluetoothSystem SystemBluetooth();

}  // namespace orvex
