#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/BluetoothLe.h"
#include "platform/linux/BluezObjects.h"

namespace orvex::platform {

// Follows BlueZ's devices and reports an arrival once a device is linked (connected with its
// services resolved) and its identifiers (Modalias) are known, in whichever order these come: on
// a first connection BlueZ fills in the Modalias after resolving the services. A removal is
// reported once per link: when its services stop being resolved, it stops being connected, its
// object goes away or BlueZ itself does. Lives on the connection's thread, where its handler is called;
// the events name the device object the way interface paths are named.
//
// BlueZ's list of devices is asked for without waiting: a busy or hung BlueZ holds up nothing,
// and the devices it lists are taken in (those ready reported as arriving) whenever it answers.
class BluezDeviceWatch {
public:
    // Listens from now on and asks for the devices already there. Throws sdbus::Error when the
    // listening cannot start.
    BluezDeviceWatch(sdbus::IConnection& connection, DeviceInterfaceHandler handler);

    // BlueZ stopped: its devices went with it, without signalling their removal.
    void ServiceLost();
    // BlueZ started: its devices are asked for again.
    void ServiceBack();

private:
    struct TrackedDevice {
        bluez::Properties properties;
        bool arrivalReported = false;  // since it was last linked
        bool removalReported = true;   // since it was last linked
    };

    // Asks BlueZ for its devices; they are learnt when it answers, however long that takes.
    void ListDevices();
    void OnDevicesListed(const sdbus::Error* error, const bluez::ManagedObjects& objects);
    void OnInterfacesAdded(sdbus::Message& message);
    void OnInterfacesRemoved(sdbus::Message& message);
    void OnDeviceChanged(sdbus::Message& message);
    // Takes in a device's properties, new or changed, and reports what they mean.
    void Learn(const std::string& path, const bluez::Properties& properties);
    void Follow(const std::string& path, TrackedDevice& device);
    void ReportRemoval(const std::string& path, TrackedDevice& device);

    sdbus::IConnection& connection_;
    DeviceInterfaceHandler handler_;
    std::map<std::string, TrackedDevice> devices_;
    // BlueZ's object manager; a listing not answered yet ends with it.
    std::unique_ptr<sdbus::IProxy> objectManager_;
    std::vector<sdbus::Slot> matches_;  // last: they go first
};

}  // namespace orvex::platform
