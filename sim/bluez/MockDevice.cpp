/*
 * Exports one Bluetooth device for the test BlueZ as D-Bus objects. A Device1 object's properties
 * read the member fields live. A GATT tree (service, write characteristic, notify characteristic
 * and its configuration descriptor) is made on the first connection and is kept across disconnects
 * only when the device is bonded. Connecting and disconnecting change fields and emit
 * PropertiesChanged in a fixed order, adding or withdrawing GATT objects as needed. Writes go to
 * the owner's handler, notify sessions are counted per D-Bus sender, and a notification is a
 * PropertiesChanged of Value on the notify characteristic.
 */
#include "sim/bluez/MockDevice.h"

#include <algorithm>
#include <map>
#include <sdbus-c++/sdbus-c++.h>
#include <utility>

namespace orvex::sim {
namespace {

// The mock's own spelling of BlueZ's names, kept apart from the client's so that a wrong name
// on either side shows in the tests.
constexpr const char* kDeviceInterface = "org.bluez.Device1";
constexpr const char* kServiceInterface = "org.bluez.GattService1";
constexpr const char* kCharacteristicInterface = "org.bluez.GattCharacteristic1";
constexpr const char* kDescriptorInterface = "org.bluez.GattDescriptor1";

// UUIDs in the standard 128-bit Bluetooth base form; 0x2902 is the client characteristic
// configuration descriptor.
const std::string kServiceUuid = "0000fee0-0000-1000-8000-00805f9b34fb";
const std::string kWriteUuid = "0000fee3-0000-1000-8000-00805f9b34fb";
const std::string kNotifyUuid = "0000fee4-0000-1000-8000-00805f9b34fb";
const std::string kConfigurationUuid = "00002902-0000-1000-8000-00805f9b34fb";

using Options = std::map<std::string, sdbus::Variant>;

// Where the notifying characteristic is among the GATT objects: service, write, notify, descriptor.
constexpr std::size_t kNotifyObject = 2;

// Colons become underscores: AA:BB under /org/bluez/hci0 gives /org/bluez/hci0/dev_AA_BB.
std::string DevicePath(const std::string& adapterPath, std::string address) {
    std::replace(address.begin(), address.end(), ':', '_');
    return adapterPath + "/dev_" + address;
}

// A GATT object with its UUID and the object it belongs to; the caller adds the rest and
// finishes the registration.
std::unique_ptr<sdbus::IObject> GattObject(sdbus::IConnection& connection, const std::string& path,
                                           const std::string& interface, const std::string& uuid,
                                           const std::string& ownerProperty, const std::string& ownerPath) {
    auto object = sdbus::createObject(connection, path);
    object->registerProperty("UUID").onInterface(interface).withGetter([uuid] { return uuid; });
    // The owner is exposed as an object path type rather than a string.
    object->registerProperty(ownerProperty).onInterface(interface).withGetter([owner = sdbus::ObjectPath(ownerPath)] {
        return owner;
    });
    return object;
}

void SetFlags(sdbus::IObject& characteristic, const std::string& flag) {
    // Each characteristic carries a single flag.
    characteristic.registerProperty("Flags").onInterface(kCharacteristicInterface).withGetter([flag] {
        return std::vector<std::string>{flag};
    });
}

}  // namespace

MockDevice::MockDevice(sdbus::IConnection& connection, const std::string& adapterPath, const MockDeviceOptions& options,
                       WriteHandler onWrite)
    : connection_(connection),
      address_(options.address),
      path_(DevicePath(adapterPath, options.address)),
      adapterPath_(adapterPath),
      modalias_(options.modalias),
      // A device connected from the start was read on an earlier connection.
      modaliasShown_(options.connected || !options.modaliasAfterServices),
      alias_(options.alias),
      bonded_(options.bonded),
      valueOnStart_(options.valueOnStart),
      onWrite_(std::move(onWrite)),
      connected_(options.connected),
      servicesResolved_(options.connected) {
    // GATT objects are made here only for a device connected from the start; for any other device,
    // the first SetConnected(true) makes them. No signals are emitted here.
    ExportDevice();
    if (connected_) {
        ExportGatt();
    }
}

MockDevice::~MockDevice() = default;

void MockDevice::Announce() {
    // The constructor emits nothing, so a device that appears after clients have listed the
    // objects needs this signal for itself and its GATT objects.
    device_->emitInterfacesAddedSignal();
    AnnounceGatt();
}

void MockDevice::SetConnected(bool connected) {
    // A repeated state, or a device already removed, is ignored, so duplicate signals are never
    // sent.
    if (connected == connected_ || !device_) {
        return;
    }
    if (connected) {
        connected_ = true;
        // Connected is signalled before the GATT objects appear, and ServicesResolved only after
        // them, so a client waiting on ServicesResolved finds the service in place.
        SignalDeviceChange("Connected");
        // A bonded device keeps its GATT objects across disconnects, so they are made and
        // announced only when absent.
        if (gattObjects_.empty()) {
            ExportGatt();
            AnnounceGatt();
        }
        servicesResolved_ = true;
        SignalDeviceChange("ServicesResolved");
        // Applies only when the options asked for the modalias after services and one is set. Once
        // shown, the modalias stays shown across reconnections.
        if (!modaliasShown_ && modalias_) {
            // The device object is made again with its Modalias; nobody sees it in between.
            modaliasShown_ = true;
            ExportDevice();
            SignalDeviceChange("Modalias");
        }
    } else {
        // Disconnecting runs in reverse order: ServicesResolved goes false first, the GATT objects
        // are withdrawn unless the device is bonded, and Connected goes false last.
        servicesResolved_ = false;
        SignalDeviceChange("ServicesResolved");
        if (!bonded_) {
            WithdrawGatt();
        }
        connected_ = false;
        SignalDeviceChange("Connected");
    }
}

void MockDevice::Remove() {
    if (!device_) {
        return;
    }
    // GATT objects go before the device, so the removal signals come child first. Afterwards
    // device_ is null, and SetConnected ignores the device.
    WithdrawGatt();
    device_->emitInterfacesRemovedSignal();
    device_.reset();
    connected_ = servicesResolved_ = false;
}

bool MockDevice::Notify(const GattValue& value) {
    // Returns false and drops the value when the device is not connected or no sender has started
    // notifying.
    if (!connected_ || notifySessions_.empty()) {
        return false;
    }
    // Stored first, because the signal carries what the Value getter returns.
    notifyValue_ = value;
    gattObjects_.at(kNotifyObject)->emitPropertiesChangedSignal(kCharacteristicInterface, {"Value"});
    return true;
}

void MockDevice::ExportDevice() {
    // The old object is dropped before the new one is made, so two objects never hold path_ at
    // once.
    device_.reset();
    device_ = sdbus::createObject(connection_, path_);
    // Getters capture this and read the fields live, so a later change only needs a
    // PropertiesChanged signal.
    const auto property = [this](const std::string& name, auto getter) {
        device_->registerProperty(name).onInterface(kDeviceInterface).withGetter(std::move(getter));
    };
    property("Address", [this] { return address_; });
    property("Alias", [this] { return alias_; });
    property("Adapter", [this] { return sdbus::ObjectPath(adapterPath_); });
    property("Connected", [this] { return connected_; });
    property("ServicesResolved", [this] { return servicesResolved_; });
    if (modalias_ && modaliasShown_) {
        property("Modalias", [this] { return *modalias_; });
    }
    device_->finishRegistration();
}

void MockDevice::ExportGatt() {
    // The path suffixes are fixed, so every device's GATT tree has the same shape under its own
    // path.
    const std::string service = path_ + "/service0010";
    const std::string notifier = service + "/char0013";

    auto serviceObject = GattObject(connection_, service, kServiceInterface, kServiceUuid, "Device", path_);
    serviceObject->registerProperty("Primary").onInterface(kServiceInterface).withGetter([] { return true; });

    auto writeObject =
        GattObject(connection_, service + "/char0011", kCharacteristicInterface, kWriteUuid, "Service", service);
    SetFlags(*writeObject, "write");
    // The write characteristic refuses notify calls with BlueZ's errors, so a client that
    // subscribes on the wrong characteristic gets an error.
    writeObject->registerMethod("StartNotify").onInterface(kCharacteristicInterface).implementedAs([] {
        throw sdbus::Error("org.bluez.Error.NotSupported", "Operation is not supported");
    });
    writeObject->registerMethod("StopNotify").onInterface(kCharacteristicInterface).implementedAs([] {
        throw sdbus::Error("org.bluez.Error.Failed", "No notify session started");
    });
    writeObject->registerMethod("WriteValue")
        .onInterface(kCharacteristicInterface)
        .implementedAs([this](const GattValue& value, const Options& /*options*/) {
            // A write while disconnected is refused before it is recorded or passed on.
            RequireConnection();
            activity_.writes.push_back(value);
            onWrite_(value);
        });

    auto notifyObject = GattObject(connection_, notifier, kCharacteristicInterface, kNotifyUuid, "Service", service);
    SetFlags(*notifyObject, "notify");
    // Value is the last notified value; it is empty until the first Notify.
    notifyObject->registerProperty("Value").onInterface(kCharacteristicInterface).withGetter([this] {
        return notifyValue_;
    });
    notifyObject->registerProperty("Notifying").onInterface(kCharacteristicInterface).withGetter([this] {
        return activity_.notifying;
    });
    notifyObject->registerMethod("StartNotify").onInterface(kCharacteristicInterface).implementedAs([this] {
        StartNotify();
    });
    notifyObject->registerMethod("StopNotify").onInterface(kCharacteristicInterface).implementedAs([this] {
        StopNotify();
    });

    auto descriptor = GattObject(connection_, notifier + "/desc0014", kDescriptorInterface, kConfigurationUuid,
                                 "Characteristic", notifier);
    descriptor->registerMethod("ReadValue")
        .onInterface(kDescriptorInterface)
        .implementedAs([this](const Options& /*options*/) {
            RequireConnection();
            // The configuration descriptor reads as a little-endian word: 01 00 while notifying,
            // 00 00 otherwise.
            return GattValue{static_cast<std::uint8_t>(activity_.notifying ? 1 : 0), 0};
        });

    // The order matters: kNotifyObject is index 2, and WithdrawGatt pops from the back.
    gattObjects_.push_back(std::move(serviceObject));
    gattObjects_.push_back(std::move(writeObject));
    gattObjects_.push_back(std::move(notifyObject));
    gattObjects_.push_back(std::move(descriptor));
    // Registration is finished only after all four objects are built.
    for (const auto& object : gattObjects_) {
        object->finishRegistration();
    }
}

void MockDevice::AnnounceGatt() {
    for (const auto& object : gattObjects_) {
        object->emitInterfacesAddedSignal();
    }
}

void MockDevice::WithdrawGatt() {
    // Children before their parents, as they were added the other way round.
    while (!gattObjects_.empty()) {
        gattObjects_.back()->emitInterfacesRemovedSignal();
        gattObjects_.pop_back();
    }
    // Withdrawing ends every notify session without a Notifying signal, since the characteristic
    // object is gone.
    notifySessions_.clear();
    activity_.notifying = false;
}

void MockDevice::StartNotify() {
    // Every call is counted, including repeats from a sender that already has a session.
    ++activity_.startNotifyCount;
    // Sessions are kept per D-Bus sender. A second StartNotify from the same sender changes
    // nothing, while another sender adds its own session.
    if (!notifySessions_.insert(Caller()).second) {
        return;  // the caller's session goes on
    }
    UpdateNotifying();
    // Each new session gets valueOnStart_ at once.
    if (valueOnStart_) {
        Notify(*valueOnStart_);
    }
}

void MockDevice::StopNotify() {
    ++activity_.stopNotifyCount;
    // Stopping without a session for this sender fails with BlueZ's error, after the call has been
    // counted.
    if (notifySessions_.erase(Caller()) == 0) {
        throw sdbus::Error("org.bluez.Error.Failed", "No notify session started");
    }
    UpdateNotifying();
}

void MockDevice::UpdateNotifying() {
    // Notifying is signalled only on a change: the first session turns it on and the last one to
    // stop turns it off.
    const bool notifying = !notifySessions_.empty();
    if (activity_.notifying != notifying) {
        activity_.notifying = notifying;
        gattObjects_.at(kNotifyObject)->emitPropertiesChangedSignal(kCharacteristicInterface, {"Notifying"});
    }
}

void MockDevice::RequireConnection() const {
    if (!connected_) {
        throw sdbus::Error("org.bluez.Error.Failed", "Not connected");
    }
}

std::string MockDevice::Caller() const {
    // Valid only while a D-Bus call on the notify object is being handled; StartNotify and
    // StopNotify are called only from those handlers.
    return gattObjects_.at(kNotifyObject)->getCurrentlyProcessedMessage()->getSender();
}

void MockDevice::SignalDeviceChange(const std::string& property) {
    device_->emitPropertiesChangedSignal(kDeviceInterface, {property});
}

}  // namespace orvex::sim
