/*
 * Keeps a map of BlueZ device objects with their last known properties and two flags. The map is
 * fed by three signal matches and by one asynchronous GetManagedObjects listing. Every source
 * funnels into Learn, which merges properties, and then into Follow, which decides between an
 * arrival and a removal. ReportRemoval also serves the case where BlueZ goes away. The flags make
 * each event fire once per link, so repeated or reordered signals do not repeat reports.
 */
#include "platform/linux/BluezDeviceWatch.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/Trace.h"
#include "platform/linux/BluezNames.h"

namespace orvex::platform {
namespace {

// sd-bus takes the largest timeout as none at all.
constexpr std::uint64_t kNoTimeLimit = std::numeric_limits<std::uint64_t>::max();

// Connected with its services resolved.
bool IsLinked(const bluez::Properties& device) {
    return bluez::PropertyOf<bool>(device, "Connected").value_or(false) &&
           bluez::PropertyOf<bool>(device, "ServicesResolved").value_or(false);
}

bool HasIdentifiers(const bluez::Properties& device) {
    const std::optional<std::string> modalias = bluez::PropertyOf<std::string>(device, "Modalias");
    // True only when a Modalias is present and DeviceIdsOfModalias can read identifiers from it.
    return modalias && DeviceIdsOfModalias(*modalias);
}

}  // namespace

BluezDeviceWatch::BluezDeviceWatch(sdbus::IConnection& connection, DeviceInterfaceHandler handler)
    : connection_(connection), handler_(std::move(handler)), objectManager_(bluez::BluezObject(connection, "/")) {
    // The matches are in place before the listing is asked for, so a change made while BlueZ
    // prepares its answer still arrives as a signal.
    matches_.push_back(connection.addMatch(bluez::SignalRule(bluez::kObjectManagerInterface, "InterfacesAdded"),
                                           bluez::Guarded([this](sdbus::Message& message) { OnInterfacesAdded(message); })));
    matches_.push_back(connection.addMatch(bluez::SignalRule(bluez::kObjectManagerInterface, "InterfacesRemoved"),
                                           bluez::Guarded([this](sdbus::Message& message) { OnInterfacesRemoved(message); })));
    // arg0 limits the PropertiesChanged signals to those about the Device interface.
    matches_.push_back(connection.addMatch(
        bluez::SignalRule(bluez::kPropertiesInterface, "PropertiesChanged") + ",arg0='" + bluez::kDeviceInterface + "'",
        bluez::Guarded([this](sdbus::Message& message) { OnDeviceChanged(message); })));
    ListDevices();
}

void BluezDeviceWatch::ServiceLost() {
    // Every tracked device that is linked is reported removed; the others are skipped through
    // their removalReported flag.
    for (auto& [path, device] : devices_) {
        ReportRemoval(path, device);
    }
    devices_.clear();
}

void BluezDeviceWatch::ServiceBack() { ListDevices(); }

// Without a time limit: a BlueZ that answers late is still heard. One that goes away without
// answering ends the call with an error.
void BluezDeviceWatch::ListDevices() {
    try {
        // An error thrown here only means the call could not be sent. Errors in the reply arrive
        // at OnDevicesListed instead.
        objectManager_->callMethodAsync("GetManagedObjects")
            .onInterface(bluez::kObjectManagerInterface)
            .withTimeout(kNoTimeLimit)
            .uponReplyInvoke([this](const sdbus::Error* error, const bluez::ManagedObjects& objects) {
                OnDevicesListed(error, objects);
            });
    } catch (const sdbus::Error& error) {
        Trace(std::string("BlueZ devices unknown: ") + error.what());
    }
}

// The answer is newer than every change signalled before it, so it is taken in over them.
void BluezDeviceWatch::OnDevicesListed(const sdbus::Error* error, const bluez::ManagedObjects& objects) {
    if (error != nullptr) {
        // BlueZ is not there (yet): its devices are learnt as they appear.
        Trace(std::string("BlueZ devices unknown: ") + error->what());
        return;
    }
    for (const auto& [path, interfaces] : objects) {
        if (const auto device = interfaces.find(bluez::kDeviceInterface); device != interfaces.end()) {
            Learn(path, device->second);
        }
    }
}

void BluezDeviceWatch::OnInterfacesAdded(sdbus::Message& message) {
    sdbus::ObjectPath path;
    bluez::ObjectInterfaces interfaces;
    message >> path >> interfaces;
    // Only the Device interface's properties are taken; other interfaces added to the same object
    // are ignored.
    if (const auto device = interfaces.find(bluez::kDeviceInterface); device != interfaces.end()) {
        Learn(path, device->second);
    }
}

void BluezDeviceWatch::OnInterfacesRemoved(sdbus::Message& message) {
    sdbus::ObjectPath path;
    std::vector<std::string> interfaces;
    message >> path >> interfaces;
    // A removal of other interfaces leaves the device tracked, and an untracked path is ignored.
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
    const std::string path = message.getPath();
    // A tracked device takes only the changed properties, merged over the ones it already has.
    if (devices_.contains(path)) {
        Learn(path, changed);
        return;
    }
    // A device not seen before: all of it, which includes the change.
    bluez::Properties properties;
    try {
        // This call waits for BlueZ under the connection's call timeout. When it fails, only the
        // change is learnt.
        bluez::BluezObject(connection_, path)
            ->callMethod("GetAll")
            .onInterface(bluez::kPropertiesInterface)
            .withArguments(std::string(bluez::kDeviceInterface))
            .storeResultsTo(properties);
    } catch (const sdbus::Error& error) {
        Trace(std::string("BlueZ device unknown: ") + error.what());
        properties = changed;
    }
    Learn(path, properties);
}

void BluezDeviceWatch::Learn(const std::string& path, const bluez::Properties& properties) {
    const auto [tracked, added] = devices_.try_emplace(path);
    TrackedDevice& device = tracked->second;
    if (added) {
        device.removalReported = true;  // nothing to remove before it is linked
    }
    // Properties only grow or change here and never vanish. For example, a change that carries
    // only ServicesResolved keeps the earlier Connected and Modalias values.
    for (const auto& [name, value] : properties) {
        device.properties.insert_or_assign(name, value);
    }
    Follow(path, device);
}

void BluezDeviceWatch::Follow(const std::string& path, TrackedDevice& device) {
    if (!IsLinked(device.properties)) {
        ReportRemoval(path, device);
        return;
    }
    // Being linked arms the next removal even when no arrival has been reported. A device that is
    // linked without identifiers and then dropped therefore still yields a Removal.
    device.removalReported = false;
    // For example, on a first connection Connected and ServicesResolved become true before any
    // Modalias exists, so nothing is reported then. The later Modalias change produces the single
    // Arrival.
    if (!device.arrivalReported && HasIdentifiers(device.properties)) {
        device.arrivalReported = true;
        handler_(DeviceInterfaceEvent::Arrival, bluez::IdentityName(path, device.properties));
    }
}

void BluezDeviceWatch::ReportRemoval(const std::string& path, TrackedDevice& device) {
    // Clearing arrivalReported makes the next link report an arrival again.
    device.arrivalReported = false;
    if (!device.removalReported) {
        device.removalReported = true;
        handler_(DeviceInterfaceEvent::Removal, bluez::IdentityName(path, device.properties));
    }
}

}  // namespace orvex::platform
