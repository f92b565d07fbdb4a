#pragma once

#include <map>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

namespace orvex::platform::bluez {

// The names BlueZ publishes on the system bus.
inline constexpr const char* kService = "org.bluez";
inline constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
inline constexpr const char* kDeviceInterface = "org.bluez.Device1";
inline constexpr const char* kGattServiceInterface = "org.bluez.GattService1";
inline constexpr const char* kGattCharacteristicInterface = "org.bluez.GattCharacteristic1";
inline constexpr const char* kGattDescriptorInterface = "org.bluez.GattDescriptor1";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
inline constexpr const char* kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";

// Every object BlueZ has, as its object manager lists them: path -> interface -> properties.
using Properties = std::map<std::string, sdbus::Variant>;
using ObjectInterfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, ObjectInterfaces>;

// A property of the type T, nothing when it is missing or of another type.
template <typename T>
std::optional<T> PropertyOf(const Properties& properties, const std::string& name) {
    const auto found = properties.find(name);
    if (found == properties.end() || !found->second.containsValueOfType<T>()) {
        return std::nullopt;
    }
    return found->second.get<T>();
}

// The properties of one interface of an object, or null.
const Properties* InterfaceOf(const ManagedObjects& objects, const std::string& path, const std::string& interface);

// The name that carries the identifiers of the device with these Device1 properties (see
// InterfaceName), for objectPath.
std::string IdentityName(const std::string& objectPath, const Properties& device);

// Everything below "/" of the BlueZ service. Throws sdbus::Error.
ManagedObjects ReadManagedObjects(sdbus::IConnection& connection);

// A proxy of the BlueZ object at path, for method calls made on the connection's thread.
std::unique_ptr<sdbus::IProxy> BluezObject(sdbus::IConnection& connection, const std::string& path);

// A match rule for a signal of BlueZ.
std::string SignalRule(const std::string& interface, const std::string& member);

// A match rule for the changes of owner of BlueZ's name: the service starting or stopping.
std::string ServiceOwnerRule();

// A match handler that drops a signal it cannot read (traced) instead of letting the error
// reach the bus.
sdbus::message_handler Guarded(sdbus::message_handler handler);

// The empty options dictionary the GATT methods take.
inline const std::map<std::string, sdbus::Variant> kNoOptions{};

}  // namespace orvex::platform::bluez
