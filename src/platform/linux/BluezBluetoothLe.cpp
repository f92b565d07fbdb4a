/*
 * Implements BluetoothLe over BlueZ on the system bus or, when no bus connection can be made, as a
 * stack that lists nothing and fails every Open. BluezBluetoothLe hands each query to the
 * DbusThread that owns the connection, and builds each list from one GetManagedObjects reading.
 * Open yields a BluezGattDevice that shares the thread and the notify sessions. A match on BlueZ's
 * name owner follows BlueZ stopping and starting: it forgets the notify sessions and tells the
 * device watch, which WatchDeviceInterfaces creates on the thread.
 */
#include "platform/linux/BluezBluetoothLe.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "platform/Trace.h"
#include "platform/linux/BluezDeviceWatch.h"
#include "platform/linux/BluezGattDevice.h"
#include "platform/linux/BluezNames.h"
#include "platform/linux/BluezNotifySessions.h"
#include "platform/linux/BluezObjects.h"
#include "platform/linux/DbusThread.h"

namespace orvex::platform {
namespace {

// The longest wait for BlueZ's answer to one call; a write to the mouse takes far less.
constexpr std::chrono::seconds kCallTimeout{5};

class BluezBluetoothLe final : public BluetoothLe {
public:
    explicit BluezBluetoothLe(std::unique_ptr<sdbus::IConnection> connection)
        : thread_(std::make_shared<DbusThread>(std::move(connection))) {
        // The match is set up on the connection's thread. When it cannot be added, the stack still
        // works but BlueZ restarts go unnoticed.
        thread_->Run([this] {
            try {
                ownerMatch_ = thread_->Connection().addMatch(
                    bluez::ServiceOwnerRule(),
                    bluez::Guarded([this](sdbus::Message& message) { OnServiceOwnerChanged(message); }));
            } catch (const sdbus::Error& error) {
                Trace(std::string("BlueZ not followed: ") + error.what());
            }
        });
    }
    ~BluezBluetoothLe() override {
        // Both are reset on the connection's thread, where their handlers run, so neither is torn
        // down while one of its handlers is running.
        thread_->Run([this] {
            ownerMatch_.reset();
            watch_.reset();
        });
    }
    BluezBluetoothLe(const BluezBluetoothLe&) = delete;
    BluezBluetoothLe& operator=(const BluezBluetoothLe&) = delete;

    std::vector<std::string> GattServiceInterfaces() override {
        return FromObjects([](const bluez::ManagedObjects& objects) {
            std::vector<std::string> names;
            for (const auto& [path, interfaces] : objects) {
                if (!interfaces.contains(bluez::kGattServiceInterface)) {
                    continue;
                }
                // A service's device is the object one level up. When that object has no Device
                // interface, the name is built from empty properties.
                const bluez::Properties* device =
                    bluez::InterfaceOf(objects, std::string(ParentPathOf(path)), bluez::kDeviceInterface);
                names.push_back(bluez::IdentityName(path, device != nullptr ? *device : bluez::Properties{}));
            }
            return names;
        });
    }

    std::vector<BluetoothDeviceNode> BluetoothDevices() override {
        return FromObjects([](const bluez::ManagedObjects& objects) {
            std::vector<BluetoothDeviceNode> nodes;
            for (const auto& [path, interfaces] : objects) {
                const auto device = interfaces.find(bluez::kDeviceInterface);
                if (device == interfaces.end()) {
                    continue;
                }
                const bluez::Properties& properties = device->second;
                BluetoothDeviceNode node;
                // Status is 0 for a connected device and kDisconnected for any other, a missing
                // Connected property included.
                node.status = bluez::PropertyOf<bool>(properties, "Connected").value_or(false)
                                  ? 0
                                  : BluetoothDeviceNode::kDisconnected;
                node.friendlyName = bluez::PropertyOf<std::string>(properties, "Alias");
                // A device without an Address gets no hardware identifiers at all, not even the
                // Modalias one.
                if (const auto address = bluez::PropertyOf<std::string>(properties, "Address")) {
                    node.hardwareIds = {"BLUEZ\\DEV_" + CompactAddress(*address)};
                    const auto modalias = bluez::PropertyOf<std::string>(properties, "Modalias");
                    // The second identifier is added only when the Modalias is one that
                    // DeviceIdsOfModalias can read.
                    if (const auto ids = modalias ? DeviceIdsOfModalias(*modalias) : std::nullopt) {
                        node.hardwareIds.push_back("BLUEZ\\" + *ids);
                    }
                }
                nodes.push_back(std::move(node));
            }
            return nodes;
        });
    }

    std::optional<bool> AdapterPowered() override {
        return FromObjects([](const bluez::ManagedObjects& objects) -> std::optional<bool> {
            // The result is empty when no object has an adapter interface, and true when any
            // adapter is powered. For example, an unpowered adapter followed by a powered one
            // gives false, then true.
            std::optional<bool> powered;
            for (const auto& [path, interfaces] : objects) {
                if (const auto adapter = interfaces.find(bluez::kAdapterInterface); adapter != interfaces.end()) {
                    powered = powered.value_or(false) ||
                              bluez::PropertyOf<bool>(adapter->second, "Powered").value_or(false);
                }
            }
            return powered;
        });
    }

    GattResult<std::unique_ptr<GattDevice>> Open(const std::string& interfacePath) override {
        // The handle comes from the service object's own name and is checked before the bus is
        // touched, so a malformed path fails without any call to BlueZ.
        const std::string servicePath(ObjectPathOf(interfacePath));
        const std::optional<std::uint16_t> handle = AttributeHandleOf(servicePath, "service");
        if (!handle) {
            return GattResult<std::unique_ptr<GattDevice>>::Failed("not a GATT service: " + servicePath);
        }
        return AttemptOnBus<std::unique_ptr<GattDevice>>(*thread_, [this, &servicePath, &handle] {
            const bluez::ManagedObjects objects = bluez::ReadManagedObjects(thread_->Connection());
            // The service's UUID is read from BlueZ's current objects. A missing service or an
            // unparsable UUID ends the attempt with an error.
            const bluez::Properties* service = bluez::InterfaceOf(objects, servicePath, bluez::kGattServiceInterface);
            const std::optional<GattUuid> uuid =
                ParseUuid(service != nullptr ? bluez::PropertyOf<std::string>(*service, "UUID").value_or("") : "");
            if (!uuid) {
                throw std::runtime_error("no GATT service at " + servicePath);
            }
            // The device object is the service's parent, and the handle parsed above goes into the
            // GattService the device reports.
            return std::unique_ptr<GattDevice>(std::make_unique<BluezGattDevice>(
                thread_, sessions_, std::string(ParentPathOf(servicePath)), GattService{*uuid, *handle}));
        });
    }

    // Handed to the connection's thread without waiting: the watch starts there, and asks BlueZ
    // for its devices without waiting for the answer either.
    void WatchDeviceInterfaces(DeviceInterfaceHandler handler) override {
        // Only the first successful creation keeps its handler, and later calls are dropped while
        // a watch exists. A creation that threw leaves watch_ empty, so the next call tries again.
        thread_->Post([this, handler = std::move(handler)] {
            try {
                if (!watch_) {
                    watch_ = std::make_unique<BluezDeviceWatch>(thread_->Connection(), handler);
                }
            } catch (const std::exception& error) {
                Trace(std::string("BlueZ devices not watched: ") + error.what());
            }
        });
    }

private:
    // BlueZ stopped or started (or both, when another process took its name over). A stopped
    // BlueZ takes its objects and notify sessions along without signalling their removal.
    void OnServiceOwnerChanged(sdbus::Message& message) {
        // The signal carries the name, the owner it had and the owner it now has, and an empty
        // owner stands for none.
        std::string name;
        std::string oldOwner;
        std::string newOwner;
        message >> name >> oldOwner >> newOwner;
        // The loss is handled before the return. When another process takes the name over, the old
        // devices are therefore reported removed before the new list is asked for.
        if (!oldOwner.empty()) {
            sessions_->Forget();
            if (watch_) {
                watch_->ServiceLost();
            }
        }
        // Without a watch there is nothing to relist. A watch created later lists the devices
        // itself from its constructor.
        if (!newOwner.empty() && watch_) {
            watch_->ServiceBack();
        }
    }

    // What transform makes of BlueZ's objects; nothing when they cannot be read. The objects
    // (and errors) never leave the connection's thread.
    template <typename Transform>
    auto FromObjects(Transform transform) -> decltype(transform(bluez::ManagedObjects{})) {
        return thread_->Run([this, &transform]() -> decltype(transform(bluez::ManagedObjects{})) {
            try {
                return transform(bluez::ReadManagedObjects(thread_->Connection()));
            } catch (const std::exception& error) {
                Trace(std::string("BlueZ objects unavailable: ") + error.what());
                // Errors become the empty result: an empty list, or no value for AdapterPowered.
                return {};
            }
        });
    }

    // Shared with every BluezGattDevice opened here, so the thread can outlive this stack.
    std::shared_ptr<DbusThread> thread_;
    // Used on the connection's thread only.
    std::shared_ptr<BluezNotifySessions> sessions_ = std::make_shared<BluezNotifySessions>();
    std::unique_ptr<BluezDeviceWatch> watch_;
    // Empty when the owner match could not be added.
    sdbus::Slot ownerMatch_;
};

// The stack when there is no system bus: nothing is ever present.
class UnavailableBluetoothLe final : public BluetoothLe {
public:
    explicit UnavailableBluetoothLe(std::string reason) : reason_(std::move(reason)) {}

    std::vector<std::string> GattServiceInterfaces() override { return {}; }
    std::vector<BluetoothDeviceNode> BluetoothDevices() override { return {}; }
    std::optional<bool> AdapterPowered() override { return std::nullopt; }
    GattResult<std::unique_ptr<GattDevice>> Open(const std::string& /*interfacePath*/) override {
        return GattResult<std::unique_ptr<GattDevice>>::Failed(reason_);
    }
    void WatchDeviceInterfaces(DeviceInterfaceHandler /*handler*/) override {}

private:
    std::string reason_;
};

}  // namespace

std::unique_ptr<BluetoothLe> ConnectSystemBluetooth() {
    try {
        // The timeout set here bounds each waited call on this connection. The device listing is
        // the exception, since it sets its own.
        std::unique_ptr<sdbus::IConnection> connection = sdbus::createSystemBusConnection();
        connection->setMethodCallTimeout(kCallTimeout);
        return std::make_unique<BluezBluetoothLe>(std::move(connection));
    } catch (const sdbus::Error& error) {
        Trace(std::string("No system bus for Bluetooth: ") + error.what());
        // A failure to reach the bus gives a working object whose lists are empty, instead of an
        // exception for the caller.
        return std::make_unique<UnavailableBluetoothLe>(error.what());
    }
}

}  // namespace orvex::platform
