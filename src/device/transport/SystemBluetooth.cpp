#include "device/transport/SystemBluetooth.h"

#include "platform/HidDevices.h"
#include "platform/linux/BluezBluetoothLe.h"

namespace orvex {

BluetoothSystem SystemBluetooth() {
    return {platform::ConnectSystemBluetooth(),
            [] { return platform::HidDeviceListed(BluetoothLink::kVendorId, BluetoothLink::kProductId); }};
}

}  // namespace orvex
