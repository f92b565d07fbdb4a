#include "platform/linux/BluezDeviceWatch.h"

#include <algorithm>
#include <utility>

#include "platform/Trace.h"

namespace orvex::platform {
namespace {

bool IsConnected(const bluez::Properties& device) {
    return bluez::PropertyOf<bool>(device, "Connected").value_or(false);
}

}  // namespace

BluezDeviceWatch::BluezDeviceWatch(sdbus::IConnection& connection, DeviceInterfaceHandler handler)
    : connection_(connection), handler_(std::move(handler)) {
    matches_.push_back(connection.addMatch(bluez::SignalRule(bluez::kObjectManagerInterface, "InterfacesAdded"),
                                           bluez::Guarded([this](sdbus::Message& message) { OnInterfacesAdded(message); })));
    matches_.push_back(connection.addMatch(bluez::SignalRule(bluez::kObjectManagerInterface, "InterfacesRemoved"),
                                           bluez::Guarded([this](sdbus::Message& message) { OnInterfacesRemoved(message); })));
    matches_.push_back(connection.addMatch(
        bluez::SignalRule(bluez::kPropertiesInterface, "PropertiesChanged") + ",arg0='" + bluez::kDeviceInterface + "'",
        bluez::Guarded([this](sdbus::Message& message) { OnDeviceChanged(message); })));
    try {
        for (const auto& [path, interfaces] : bluez::ReadManagedObjects(connection)) {
            if (const auto device = interfaces.find(bluez::kDeviceInterface); device != interfaces.end()) {
                devices_[path] = {device->second, !IsConnected(device->second)};
            }
        }
    } catch (const sdbus::Error& error) {
        // BlueZ is not there yet: its devices are learnt as they appear.
        Trace(std::string("BlueZ devices unknown: ") + error.what());
    }
}

void BluezDeviceWatch::OnInterfacesAdded(sdbus::Message& message) {
    sdbus::ObjectPath path;
    bluez::ObjectInterfaces interfaces;
    message >> path >> interfaces;
    const auto device = interfaces.find(bluez::kDeviceInterface);
    if (device == interfaces.end()) {
        return;
    }
    TrackedDevice& tracked = devices_[path] = {device->second, !IsConnected(device->second)};
    if (bluez::PropertyOf<bool>(tracked.properties, "ServicesResolved").value_or(false)) {
        handler_(DeviceInterfaceEvent::Arrival, bluez::IdentityName(path, tracked.properties));
    }
}

void BluezDeviceWatch::OnInterfacesRemoved(sdbus::Message& message) {
    sdbus::ObjectPath path;
    std::vector<std::string> interfaces;
    message >> path >> interfaces;
    const auto tracked = devices_.find(path);
    if (tracked == devices_.end() ||
        std::find(interfaces.begin(), interfaces.end(), bluez::kDeviceInterface) == interfaces.end()) {
        return;
    }
    ReportRemoval(path, tracked->second);
    devices_.erase(tracked);
}

void BluezDeviceWatch::OnDeviceChanged(sdbus::Message& message) {
    std::string interface;
    bluez::Properties changed;
    message >> interface >> changed;
    Apply(message.getPath(), changed);
}

BluezDeviceWatch::TrackedDevice& BluezDeviceWatch::Track(const std::string& path) {
    if (const auto tracked = devices_.find(path); tracked != devices_.end()) {
        return tracked->second;
    }
    bluez::Properties properties;
    try {
        bluez::BluezObject(connection_, path)
            ->callMethod("GetAll")
            .onInterface(bluez::kPropertiesInterface)
            .withArguments(std::string(bluez::kDeviceInterface))
            .storeResultsTo(properties);
    } catch (const sdbus::Error& error) {
        Trace(std::string("BlueZ device unknown: ") + error.what());
    }
    return devices_[path] = {std::move(properties), false};
}

void BluezDeviceWatch::Apply(const std::string& path, const bluez::Properties& changed) {
    TrackedDevice& device = Track(path);
    for (const auto& [name, value] : changed) {
        device.properties.insert_or_assign(name, value);
    }
    const std::optional<bool> connected = bluez::PropertyOf<bool>(changed, "Connected");
    const std::optional<bool> resolved = bluez::PropertyOf<bool>(changed, "ServicesResolved");
    if (connected == true || resolved == true) {
        device.removalReported = false;
    }
    if (resolved == true) {
        handler_(DeviceInterfaceEvent::Arrival, bluez::IdentityName(path, device.properties));
    }
    if (resolved == false || connected == false) {
        ReportRemoval(path, device);
    }
}

void BluezDeviceWatch::ReportRemoval(const std::string& path, TrackedDevice& device) {
    if (!device.removalReported) {
        device.removalReported = true;
        handler_(DeviceInterfaceEvent::Removal, bluez::IdentityName(path, device.properties));
    }
}

}  // namespace orvex::platform
