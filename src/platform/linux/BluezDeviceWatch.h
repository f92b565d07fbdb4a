#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/BluetoothLe.h"
#include "platform/linux/BluezObjects.h"

namespace orvex::platform {

// Follows BlueZ's devices and reports an arrival when a device's services are resolved and a
// removal once per disconnection: when its services stop being resolved, it stops being
// connected or its object goes away. Lives on the connection's thread, where its handler is
// called; the events name the device object the way interface paths are named.
class BluezDeviceWatch {
public:
    // Listens from now on, then learns the devices already there. Throws sdbus::Error when the
    // listening cannot start.
    BluezDeviceWatch(sdbus::IConnection& connection, DeviceInterfaceHandler handler);

private:
    struct TrackedDevice {
        bluez::Properties properties;
        bool removalReported = false;  // since it was last connected
    };

    void OnInterfacesAdded(sdbus::Message& message);
    void OnInterfacesRemoved(sdbus::Message& message);
    void OnDeviceChanged(sdbus::Message& message);
    // The device at path as far as known; its properties are asked for when it is new.
    TrackedDevice& Track(const std::string& path);
    void Apply(const std::string& path, const bluez::Properties& changed);
    void ReportRemoval(const std::string& path, TrackedDevice& device);

    sdbus::IConnection& connection_;
    DeviceInterfaceHandler handler_;
    std::map<std::string, TrackedDevice> devices_;
    std::vector<sdbus::Slot> matches_;  // last: they go first
};

}  // namespace orvex::platform
