#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/BluetoothLe.h"

namespace orvex::platform {

// How the BlueZ objects are named for the program: interface names that carry a device's
// identifiers, attribute handles from object names, and UUIDs.

// "VID&02045E_PID&0086_REV&0100" from a device's Modalias: "usb:v045Ep0086d0100" (vendor id
// source 02) or "bluetooth:v045Ep0086d0100" (source 01), in upper case. Nothing for any other form.
std::optional<std::string> DeviceIdsOfModalias(std::string_view modalias);

// "D6E2B5D2C3A1" from "D6:E2:B5:D2:C3:A1".
std::string CompactAddress(std::string_view address);

// "<object path>#<ids>_<address>", or "<object path>#<address>" for a device without a Modalias,
// so that the vendor, product and address can be found in the name.
std::string InterfaceName(std::string_view objectPath, const std::optional<std::string>& modalias,
                          std::string_view address);

// The object path an interface name stands for: what comes before the '#'.
std::string_view ObjectPathOf(std::string_view interfaceName);

// The object above objectPath: "/org/bluez/hci0/dev_X" for "/org/bluez/hci0/dev_X/service0010".
std::string_view ParentPathOf(std::string_view objectPath);

// The attribute handle in the last part of an object path: 0x0011 from ".../char0011" for the
// kind "char"; nothing when the last part is not the kind followed by four hexadecimal digits.
std::optional<std::uint16_t> AttributeHandleOf(std::string_view objectPath, std::string_view kind);

// The object path of an attribute below parentPath: "<parentPath>/char0011".
std::string AttributePath(std::string_view parentPath, std::string_view kind, std::uint16_t handle);

// The UUID of a 128-bit text such as "0000fee3-0000-1000-8000-00805f9b34fb".
std::optional<GattUuid> ParseUuid(std::string_view text);

}  // namespace orvex::platform
