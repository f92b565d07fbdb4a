#pragma once

#include "device/transport/BluetoothLink.h"
#include "device/transport/MouseAbsence.h"

namespace orvex {

// The system's Bluetooth stack (on the system bus) and the HID enumeration that tells whether
// the Bluetooth mouse is there at start-up. Without a Bluetooth service the stack lists nothing.
BluetoothSystem SystemBluetooth();

// The system's HID device lists, asked why no mouse can be reached, and how this program came:
// installed, or run from a build of the source.
MouseSearch SystemMouseSearch();

}  // namespace orvex
