/*
 * Writes output reports to the mouse over Bluetooth LE and subscribes to its status notifications.
 * Each call searches the stack's GATT service interfaces for paths that contain both patterns and
 * a recorded device address. It then opens each match, takes the first service's characteristics
 * and acts on the report or status characteristic. The address list is rebuilt only by Subscribe
 * and is swapped under the mutex. The single held notification registration is replaced whenever a
 * new one is kept.
 */
#include "device/transport/GattChannel.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "device/model/TextField.h"
#include "platform/TextCase.h"
#include "platform/Trace.h"

namespace orvex {
namespace {

using platform::BluetoothDeviceNode;
using platform::GattCharacteristic;
using platform::GattDevice;
using platform::Trace;

constexpr std::string_view kWriteSucceeded = "Write Success!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
constexpr std::string_view kWriteFailed = "Write fail!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

// The buffer holds the most hex digits a uintptr_t can need, so to_chars always fits. There are no
// leading zeros: 255 gives "ff".
std::string Hex(std::uintptr_t value) {
    std::array<char, 2 * sizeof(std::uintptr_t)> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
    return {digits.data(), end};
}

std::string AddressText(const void* address) { return "0x" + Hex(reinterpret_cast<std::uintptr_t>(address)); }

// True when text and its terminator fit the property buffer.
bool FitsDeviceProperty(std::string_view text) {
    // The length is counted in UTF-16 units, not bytes, and "<" leaves one unit for the
    // terminator. Text of 259 units fits; text of 260 units does not.
    return ToUtf16(text).size() < GattChannel::kDevicePropertyUnits;
}

// The second "_"-separated field of an identifier; empty when it has no "_".
std::string SecondField(std::string_view identifier) {
    // "A_b_c" gives "b". "A_b" gives "b". "Ab" gives an empty string.
    const std::size_t separator = identifier.find('_');
    if (separator == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = identifier.substr(separator + 1);
    return std::string(rest.substr(0, rest.find('_')));
}

// The address a device contributes, or nothing when it is disconnected or its properties do
// not fit.
std::optional<std::string> AddressOf(const BluetoothDeviceNode& device) {
    // A device is skipped when its disconnected bit is set, it has no friendly name, it has no
    // hardware id, or either the name or the first id is too long.
    if ((device.status & BluetoothDeviceNode::kDisconnected) != 0 || !device.friendlyName ||
        !FitsDeviceProperty(*device.friendlyName) || device.hardwareIds.empty() ||
        !FitsDeviceProperty(device.hardwareIds.front())) {
        return std::nullopt;
    }
    return SecondField(device.hardwareIds.front());
}

std::shared_ptr<const BleAddressList> BuildAddressList(const std::vector<BluetoothDeviceNode>& devices) {
    auto list = std::make_shared<BleAddressList>();
    for (const BluetoothDeviceNode& device : devices) {
        // Once 100 addresses are held, the remaining devices are not examined.
        if (list->count == BleAddressList::kCapacity) {
            break;
        }
        if (std::optional<std::string> address = AddressOf(device)) {
            // count grows only for accepted devices, so entries stay packed from index 0.
            list->entries[list->count++] = {BleAddressEntry::kFilled, std::move(*address)};
        }
    }
    return list;
}

bool HoldsRecordedAddress(std::string_view upperPath, const BleAddressList& addresses) {
    for (std::size_t i = 0; i < addresses.count; ++i) {
        // Each entry is upper-cased again on every comparison, and for every interface path
        // tested.
        if (upperPath.find(platform::ToUpperCase(addresses.entries[i].text)) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// The characteristics of the first service behind an opened interface; nothing (traced) when a
// query fails or there is no service.
std::optional<std::vector<GattCharacteristic>> FirstServiceCharacteristics(GattDevice& device) {
    // Only the first service is used; any later services of the interface are ignored.
    auto services = device.Services();
    if (!services) {
        Trace("BluetoothGATTGetServices - Buffer Size " + services.error);
        return std::nullopt;
    }
    if (services.value->empty()) {
        return std::nullopt;
    }
    auto characteristics = device.Characteristics(services.value->front());
    if (!characteristics) {
        Trace("BluetoothGATTGetCharacteristics - Actual Data " + characteristics.error);
        return std::nullopt;
    }
    return std::move(*characteristics.value);
}

// Reads each descriptor of the status characteristic and enables notifications on those below
// the handle limit. False (traced) when a query fails: the interface is then given up.
bool EnableNotificationDescriptors(GattDevice& device, const GattCharacteristic& characteristic) {
    auto descriptors = device.Descriptors(characteristic);
    if (!descriptors) {
        Trace("BluetoothGATTGetDescriptors - Actual Data " + descriptors.error);
        return false;
    }
    for (const platform::GattDescriptor& descriptor : *descriptors.value) {
        // The value is not needed; the read is part of the stack's handshake.
        const auto value = device.ReadDescriptor(descriptor);
        if (!value) {
            Trace("BluetoothGATTGetDescriptorValue - Actual Data " + value.error);
            return false;
        }
        // Descriptors at or above the limit are still read but never enabled.
        if (descriptor.attributeHandle < GattChannel::kDescriptorHandleLimit) {
            const platform::GattStatus enabled = device.EnableNotifications(descriptor);
            // A failed enable is only traced, and the loop goes on.
            Trace(enabled ? "setting notification for service handle " + Hex(descriptor.serviceHandle)
                          : enabled.error);
        }
    }
    return true;
}

// The paths of the mouse's interfaces in enumeration order, and how many interfaces there were.
struct InterfaceSearch {
    std::vector<std::string> matching;
    std::size_t enumerated = 0;
};

InterfaceSearch FindMouseInterfaces(platform::BluetoothLe& stack, std::string_view vidPattern,
                                    std::string_view pidPattern, const BleAddressList& addresses) {
    // With an empty pattern the stack is not queried at all, so enumerated stays 0.
    if (vidPattern.empty() || pidPattern.empty()) {
        return {};
    }
    InterfaceSearch search;
    for (std::string& path : stack.GattServiceInterfaces()) {
        // Every interface is counted, whether it matches or not.
        ++search.enumerated;
        const std::string upperPath = platform::ToUpperCase(path);
        // An empty address list matches no path, so nothing is found before the first Subscribe.
        if (upperPath.find(vidPattern) != std::string::npos && upperPath.find(pidPattern) != std::string::npos &&
            HoldsRecordedAddress(upperPath, addresses)) {
            search.matching.push_back(std::move(path));
        }
    }
    return search;
}

}  // namespace

GattChannel::GattChannel(platform::BluetoothLe& stack, StatusHandler onStatus)
    : stack_(stack), onStatus_(std::move(onStatus)), bleAddresses_(std::make_shared<const BleAddressList>()) {}

void GattChannel::SetPatterns(std::string_view vid, std::string_view pid) {
    const std::lock_guard lock(mutex_);
    vidPattern_ = vid;
    pidPattern_ = pid;
}

void GattChannel::ClearPatterns() { SetPatterns({}, {}); }

GattChannel::Snapshot GattChannel::TakeSnapshot() const {
    const std::lock_guard lock(mutex_);
    return {vidPattern_, pidPattern_, bleAddresses_};
}

bool GattChannel::WriteReport(std::span<const std::uint8_t> report) {
    // The size check comes before any stack call, so a report longer than the limit costs no
    // enumeration.
    if (report.size() > kMaxReportSize) {
        return false;
    }
    // One snapshot serves the whole write, so pattern changes made meanwhile take effect from the
    // next write.
    const Snapshot snapshot = TakeSnapshot();
    for (const std::string& path :
         FindMouseInterfaces(stack_, snapshot.vidPattern, snapshot.pidPattern, *snapshot.bleAddresses).matching) {
        // The first interface that takes the report ends the search; later interfaces are not
        // tried.
        if (WriteThrough(path, report)) {
            return true;
        }
    }
    return false;
}

bool GattChannel::WriteThrough(const std::string& interfacePath, std::span<const std::uint8_t> report) {
    auto opened = stack_.Open(interfacePath);
    if (!opened) {
        return false;
    }
    GattDevice& device = **opened.value;
    const auto characteristics = FirstServiceCharacteristics(device);
    if (!characteristics) {
        return false;
    }
    for (const GattCharacteristic& characteristic : *characteristics) {
        // If several characteristics qualify, each is tried in turn until one accepts the write.
        if (!characteristic.uuid.Is(kReportCharacteristic) || !characteristic.writable) {
            continue;
        }
        Trace(interfacePath);
        // The trace shows the buffer's address, not the report's contents.
        Trace("Value Add: " + AddressText(report.data()));
        if (device.WriteValue(characteristic, report)) {
            Trace(kWriteSucceeded);
            return true;
        }
        Trace(kWriteFailed);
    }
    return false;
}

void GattChannel::Subscribe() {
    // The list is rebuilt before the snapshot, so the search uses the devices connected now.
    RebuildAddresses();
    const Snapshot snapshot = TakeSnapshot();
    const InterfaceSearch search =
        FindMouseInterfaces(stack_, snapshot.vidPattern, snapshot.pidPattern, *snapshot.bleAddresses);
    for (const std::string& path : search.matching) {
        // Each interface's registration replaces the previous one, so with several matches only
        // the last stays held.
        SubscribeThrough(path);
    }
    Trace("iIdnex = " + std::to_string(search.enumerated));
}

void GattChannel::RebuildAddresses() {
    // The stack is queried outside the mutex; only the pointer swap is guarded.
    std::shared_ptr<const BleAddressList> rebuilt = BuildAddressList(stack_.BluetoothDevices());
    const std::lock_guard lock(mutex_);
    bleAddresses_ = std::move(rebuilt);
}

void GattChannel::SubscribeThrough(const std::string& interfacePath) {
    auto opened = stack_.Open(interfacePath);
    if (!opened) {
        return;
    }
    GattDevice& device = **opened.value;
    const auto characteristics = FirstServiceCharacteristics(device);
    if (!characteristics) {
        return;
    }
    for (const GattCharacteristic& characteristic : *characteristics) {
        if (!characteristic.uuid.Is(kStatusCharacteristic) || !characteristic.notifiable) {
            continue;
        }
        Trace(interfacePath);
        // A failure here abandons the whole interface, including any later status characteristics.
        if (!EnableNotificationDescriptors(device, characteristic)) {
            return;
        }
        Trace("Setting Notification for ServiceHandle " + std::to_string(characteristic.serviceHandle));
        auto registration = device.RegisterValueChanged(
            characteristic, [this](std::span<const std::uint8_t> value) { OnValueChanged(value); });
        if (!registration) {
            Trace("BluetoothGATTRegisterEvent - Actual Data " + registration.error);
            // A failed registration leaves the previously held one in place.
            continue;
        }
        KeepRegistration(std::move(*registration.value));
    }
}

void GattChannel::KeepRegistration(std::unique_ptr<platform::GattNotificationRegistration> registration) {
    std::unique_ptr<platform::GattNotificationRegistration> replaced;
    {
        const std::lock_guard lock(mutex_);
        // The swap happens under the lock; the old registration is unregistered after the lock is
        // released, because that is a stack call.
        replaced = std::exchange(notifyHandle_, std::move(registration));
    }
    // Left alive, the replaced registration would deliver every status a second time and could
    // never be ended by Unsubscribe.
    if (replaced) {
        replaced->Unregister();
    }
}

void GattChannel::Unsubscribe() {
    std::unique_ptr<platform::GattNotificationRegistration> registration;
    {
        const std::lock_guard lock(mutex_);
        // Taking the handle under the lock means only one caller gets it to unregister.
        registration = std::exchange(notifyHandle_, nullptr);
    }
    // Only a successful unregister is traced; a failure passes silently.
    if (registration && registration->Unregister()) {
        Trace("BluetoothGATTUnregisterEvent Success");
    }
}

void GattChannel::OnValueChanged(std::span<const std::uint8_t> value) const {
    if (value.empty()) {
        Trace("datasize 0");
        return;
    }
    const std::optional<StatusMessage> message = StatusMessage::FromBytes(value);
    // Values that FromBytes rejects are dropped without a trace.
    if (!message) {
        return;
    }
    Trace("HR ");
    onStatus_(*message);
}

}  // namespace orvex
