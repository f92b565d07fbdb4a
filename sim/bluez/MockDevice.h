#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    // A bonded device keeps its GATT objects and notification sessions while disconnected, as
    // BlueZ keeps the attributes it has cached for it: their calls then fail with
    // org.bluez.Error.NotConnected, except StopNotify, and notifications resume on reconnection.
    // A device that is not bonded loses them on disconnection.
    bool bonded = true;
};

// What a device's GATT service was asked to do.
struct MockGattActivity {
    std::vector<GattValue> writes;  // to its write characteristic, in order
    int startNotifyCount = 0;
    int stopNotifyCount = 0;
    bool notifying = false;
};

// One device object of the mock BlueZ with the mouse's GATT service: service 0xFEE0 ("service0010"), characteristic 0xFEE3 taking writes ("char0011"),
// characteristic 0xFEE4 notifying ("char0013") and its client characteristic configuration
// ("desc0014"). Notifications flow while it is connected and they are on. Used on the mock's
// connection thread only.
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
    // Connection: Connected, the GATT objects if they are not there, then ServicesResolved;
    // disconnection the reverse, keeping the GATT objects and notifications of a bonded device.
    void SetConnected(bool connected);
    // Signals the GATT objects and the device object as removed, and drops them.
    void Remove();
    // A new value of the notifying characteristic, signalled while connected with notifications
    // on. False otherwise.
    bool Notify(const GattValue& value);

private:
    void ExportGatt();
    void AnnounceGatt();
    void WithdrawGatt();
    void SetNotifying(bool notifying);
    // What BlueZ answers a GATT call on a device that is not connected.
    void RequireConnection() const;
    void SignalDeviceChange(const std::string& property);

    sdbus::IConnection& connection_;
    std::string address_;
    std::string path_;
    std::string adapterPath_;
    std::optional<std::string> modalias_;
    std::string alias_;
    bool bonded_;
    WriteHandler onWrite_;
    bool connected_ = false;
    bool servicesResolved_ = false;
    GattValue notifyValue_;
    MockGattActivity activity_;
    std::unique_ptr<sdbus::IObject> device_;
    // The GATT objects while there: service, characteristics, descriptor.
    std::vector<std::unique_ptr<sdbus::IObject>> gattObjects_;
};

}  // namespace orvex::sim
