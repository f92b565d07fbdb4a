#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class IObject;
}  // namespace sdbus

namespace orvex::sim {

using GattValue = std::vector<std::uint8_t>;

// A Bluetooth device of the mock BlueZ, as it is first shown.
struct MockDeviceOptions {
    std::string address = "D6:E2:B5:D2:C3:A1";
    std::optional<std::string> modalias = "usb:v045Ep0086d0100";
    std::string alias = "Wireless Mouse";
    bool connected = true;
    // The GATT objects appear on the device's first connection since the daemon started. A
    // bonded device keeps them and its notify sessions while disconnected, as BlueZ keeps the
    // attributes it has cached for it: reads and writes then fail with org.bluez.Error.Failed
    // "Not connected", StartNotify and StopNotify still work, and notifications resume on
    // reconnection. A device that is not bonded loses them on disconnection.
    bool bonded = true;
    // On a first connection BlueZ learns the Modalias from the device information it reads
    // once the services are resolved: the device is shown without one until it connects, and
    // the Modalias follows ServicesResolved in a change of its own.
    bool modaliasAfterServices = false;
    // A value the device notifies the moment a notify session starts, before StartNotify is
    // answered, as a device that reports its state when subscribed to.
    std::optional<GattValue> valueOnStart = std::nullopt;
};

// What a device's GATT service was asked to do.
struct MockGattActivity {
    std::vector<GattValue> writes;  // to its write characteristic, in order
    int startNotifyCount = 0;       // calls, whether they started a session or not
    int stopNotifyCount = 0;        // calls, whether they ended a session or not
    bool notifying = false;         // while a caller has a notify session
};

// One device object of the mock BlueZ with the mouse's GATT service: service 0xFEE0
// ("service0010"), characteristic 0xFEE3 taking writes ("char0011"), characteristic 0xFEE4
// notifying ("char0013") and its client characteristic configuration ("desc0014").
// Notifications flow while it is connected and a caller has a notify session: as in BlueZ each
// D-Bus connection has one session per characteristic, a second StartNotify from it adds none,
// and its StopNotify ends it. Used on the mock's connection thread only.
class MockDevice {
public:
    using WriteHandler = std::function<void(const GattValue& value)>;

    MockDevice(sdbus::IConnection& connection, const std::string& adapterPath, const MockDeviceOptions& options,
               WriteHandler onWrite);
    ~MockDevice();
    MockDevice(const MockDevice&) = delete;
    MockDevice& operator=(const MockDevice&) = delete;

    [[nodiscard]] const std::string& Address() const { return address_; }
    [[nodiscard]] const MockGattActivity& Activity() const { return activity_; }

    // Signals the device object as a new one (for a device added while clients listen).
    void Announce();
    // Connection: Connected, the GATT objects if they are not there, then ServicesResolved (and
    // a late Modalias); disconnection the reverse, keeping the GATT objects and notify sessions
    // of a bonded device.
    void SetConnected(bool connected);
    // Signals the GATT objects and the device object as removed, and drops them.
    void Remove();
    // A new value of the notifying characteristic, signalled while connected with a notify
    // session. False otherwise.
    bool Notify(const GattValue& value);

private:
    // The device object with the properties known so far.
    void ExportDevice();
    void ExportGatt();
    void AnnounceGatt();
    void WithdrawGatt();
    void StartNotify();
    void StopNotify();
    // Sessions or their end changed whether the characteristic notifies.
    void UpdateNotifying();
    // What BlueZ answers a read or write on a device that is not connected.
    void RequireConnection() const;
    // The caller of the method being answered.
    [[nodiscard]] std::string Caller() const;
    void SignalDeviceChange(const std::string& property);

    sdbus::IConnection& connection_;
    std::string address_;
    std::string path_;
    std::string adapterPath_;
    std::optional<std::string> modalias_;
    bool modaliasShown_;
    std::string alias_;
    bool bonded_;
    std::optional<GattValue> valueOnStart_;
    WriteHandler onWrite_;
    bool connected_ = false;
    bool servicesResolved_ = false;
    GattValue notifyValue_;
    std::set<std::string> notifySessions_;  // by caller
    MockGattActivity activity_;
    std::unique_ptr<sdbus::IObject> device_;
    // The GATT objects while there: service, characteristics, descriptor.
    std::vector<std::unique_ptr<sdbus::IObject>> gattObjects_;
};

}  // namespace orvex::sim
