#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orvex::platform {

// The system's Bluetooth LE stack as the program sees it: the GATT service interfaces that are
// present (by path), the Bluetooth devices with their node status and identifiers, and on an
// opened interface its services, characteristics and descriptors, writes and value-change
// registrations. Texts are UTF-8.
//
// Interface paths name the device the service belongs to so that it can be recognised without
// opening it: they carry the vendor id source, vendor and product as "VID&02045E" and "PID&0086"
// and the device's address as 12 hexadecimal digits. The first hardware identifier of a device
// has its address as the part after the first "_"; where the stack knows the device's vendor and
// product, another identifier carries them as interface paths do.

// The outcome of an operation of the stack: a value, or why there was none (for the trace).
template <typename T>
struct GattResult {
    std::optional<T> value;
    std::string error;

    static GattResult Ok(T result) { return GattResult{std::move(result), {}}; }
    static GattResult Failed(std::string reason) { return GattResult{std::nullopt, std::move(reason)}; }
    explicit operator bool() const { return value.has_value(); }
};
using GattStatus = GattResult<std::monostate>;

// An attribute's UUID as far as the program compares it: the value of a 16-bit UUID, or the
// first 32 bits of a 128-bit one ("0000fee3-0000-1000-8000-00805f9b34fb" gives 0x0000FEE3).
struct GattUuid {
    bool isShort = false;
    std::uint32_t leadingBits = 0;

    // True for the 16-bit UUID value, in either form.
    [[nodiscard]] bool Is(std::uint16_t value) const { return leadingBits == value; }
    bool operator==(const GattUuid&) const = default;
};

// Attribute handles identify services, characteristics and descriptors within one device.
struct GattService {
    GattUuid uuid;
    std::uint16_t attributeHandle = 0;
};

struct GattCharacteristic {
    std::uint16_t serviceHandle = 0;
    GattUuid uuid;
    std::uint16_t attributeHandle = 0;
    bool writable = false;
    bool notifiable = false;
};

struct GattDescriptor {
    std::uint16_t serviceHandle = 0;
    std::uint16_t characteristicHandle = 0;
    GattUuid uuid;
    std::uint16_t attributeHandle = 0;
};

// A Bluetooth device known to the system.
struct BluetoothDeviceNode {
    // Node status flag: the device is not connected.
    static constexpr std::uint32_t kDisconnected = 0x02000000;

    std::uint32_t status = 0;
    std::optional<std::string> friendlyName;  // nothing when it cannot be read
    std::vector<std::string> hardwareIds;     // empty when they cannot be read
};

// Called with each new value of a characteristic, on a thread of the Bluetooth stack.
using GattValueHandler = std::function<void(std::span<const std::uint8_t> value)>;

// A registration for value changes. It outlives the interface it was made on; destroying it
// unregisters it quietly if Unregister was not called.
class GattNotificationRegistration {
public:
    virtual ~GattNotificationRegistration() = default;
    // Ends the registration: no handler call starts after it returns.
    virtual GattStatus Unregister() = 0;
};

// An opened GATT service interface; destroying it closes it.
class GattDevice {
public:
    virtual ~GattDevice() = default;

    virtual GattResult<std::vector<GattService>> Services() = 0;
    virtual GattResult<std::vector<GattCharacteristic>> Characteristics(const GattService& service) = 0;
    virtual GattResult<std::vector<GattDescriptor>> Descriptors(const GattCharacteristic& characteristic) = 0;
    virtual GattResult<std::vector<std::uint8_t>> ReadDescriptor(const GattDescriptor& descriptor) = 0;
    // Writes the client characteristic configuration descriptor with notifications on.
    virtual GattStatus EnableNotifications(const GattDescriptor& descriptor) = 0;
    // Writes value to the characteristic; the value on the air is exactly these bytes.
    virtual GattStatus WriteValue(const GattCharacteristic& characteristic, std::span<const std::uint8_t> value) = 0;
    virtual GattResult<std::unique_ptr<GattNotificationRegistration>> RegisterValueChanged(
        const GattCharacteristic& characteristic, GattValueHandler handler) = 0;
};

// What happened to a device interface.
enum class DeviceInterfaceEvent { Arrival, Removal };
// Called on a thread of the Bluetooth stack with the interface's name, which carries the
// device's vendor, product and address as interface paths do.
using DeviceInterfaceHandler = std::function<void(DeviceInterfaceEvent event, const std::string& name)>;

// The stack. Every call but WatchDeviceInterfaces may block on the system's Bluetooth service,
// never on the user interface; a missing service gives empty lists and failed operations.
class BluetoothLe {
public:
    virtual ~BluetoothLe() = default;

    // Paths of the present GATT service interfaces, in enumeration order.
    virtual std::vector<std::string> GattServiceInterfaces() = 0;
    virtual std::vector<BluetoothDeviceNode> BluetoothDevices() = 0;
    // Whether the system's Bluetooth is on: true when an adapter is powered, false when every
    // adapter is off, nothing when there is no adapter or no service to ask.
    virtual std::optional<bool> AdapterPowered() = 0;
    virtual GattResult<std::unique_ptr<GattDevice>> Open(const std::string& interfacePath) = 0;
    // Reports the devices usable when the service first answers, and from then on those that
    // become usable (arrival) and that go away (removal), until the stack is destroyed; one
    // handler, set once. Returns at once: it waits neither for the service nor for its answer,
    // however late that comes, so the user-interface thread may call it.
    virtual void WatchDeviceInterfaces(DeviceInterfaceHandler handler) = 0;
};

}  // namespace orvex::platform
