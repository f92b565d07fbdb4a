/*
 * Holds the shared sdbus-c++ helpers for BlueZ: interface lookup within a GetManagedObjects
 * result, identity names built from Device1 properties, proxies, match rule text and signal
 * handlers that swallow sdbus errors.
 */
#include "platform/linux/BluezObjects.h"

#include "platform/Trace.h"
#include "platform/linux/BluezNames.h"

namespace orvex::platform::bluez {

const Properties* InterfaceOf(const ManagedObjects& objects, const std::string& path, const std::string& interface) {
    const auto object = objects.find(sdbus::ObjectPath(path));
    if (object == objects.end()) {
        return nullptr;
    }
    const auto found = object->second.find(interface);
    // The pointer refers into objects and stays valid only while that map is alive and unchanged.
    return found == object->second.end() ? nullptr : &found->second;
}

std::string IdentityName(const std::string& objectPath, const Properties& device) {
    // A device with no Address property gets an empty address, so its name ends right after the
    // '#' or '_'.
    return InterfaceName(objectPath, PropertyOf<std::string>(device, "Modalias"),
                         PropertyOf<std::string>(device, "Address").value_or(""));
}

std::unique_ptr<sdbus::IProxy> BluezObject(sdbus::IConnection& connection, const std::string& path) {
    return sdbus::createProxy(connection, kService, path);
}

std::string SignalRule(const std::string& interface, const std::string& member) {
    // SignalRule("org.freedesktop.DBus.Properties", "PropertiesChanged") gives
    // "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'".
    return "type='signal',sender='" + std::string(kService) + "',interface='" + interface + "',member='" + member + "'";
}

std::string ServiceOwnerRule() {
    return "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
           "arg0='" +
           std::string(kService) + "'";
}

sdbus::message_handler Guarded(sdbus::message_handler handler) {
    return [handler = std::move(handler)](sdbus::Message& message) {
        try {
            handler(message);
        } catch (const sdbus::Error& error) {
            Trace(std::string("BlueZ signal dropped: ") + error.what());
        }
    };
}

ManagedObjects ReadManagedObjects(sdbus::IConnection& connection) {
    ManagedObjects objects;
    // Any failure of the call leaves as an sdbus::Error.
    BluezObject(connection, "/")->callMethod("GetManagedObjects").onInterface(kObjectManagerInterface).storeResultsTo(objects);
    return objects;
}

}  // namespace orvex::platform::bluez
