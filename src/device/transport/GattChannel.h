#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "device/model/DeviceStatus.h"
#include "device/transport/ReportChannels.h"
#include "platform/BluetoothLe.h"

namespace orvex {

// One recorded Bluetooth device: its address as the part of its first hardware identifier
// between the first "_" and the next one (or the end). The text is empty when the identifier has
// no "_"; such an entry matches every interface of the mouse's vendor and product.
struct BleAddressEntry {
    static constexpr std::uint32_t kFilled = 1;

    std::uint32_t flag = 0;
    std::string text;
};

// The addresses of the Bluetooth devices that were connected at the last subscription, in the
// stack's order; devices beyond the capacity are not recorded.
struct BleAddressList {
    static constexpr std::size_t kCapacity = 100;

    std::array<BleAddressEntry, kCapacity> entries;
    std::size_t count = 0;
};

// The Bluetooth LE report channel: finds the mouse's vendor GATT service among the stack's
// service interfaces, writes output reports to its characteristic 0xFEE3 and subscribes to the
// status messages it notifies on 0xFEE4.
//
// An interface is the mouse's when its upper-cased path holds both patterns and one of the
// recorded addresses (upper-cased, tried in list order). The addresses are recorded by Subscribe
// only, so a write before the first subscription finds nothing; empty patterns disable writes
// and subscriptions. Nothing is cached between writes: each write enumerates, opens and queries
// the interfaces again.
//
// Threads: WriteReport runs on the apply worker while the presence logic calls the other
// operations from its own threads, and the notification callback runs on a thread of the stack.
// The patterns, the address list and notifyHandle are guarded by one mutex. The address list is
// built aside and swapped in whole, and a write works on a snapshot of patterns and list taken
// under the mutex, so it sees either the old state or the new one, never a half-rebuilt list or
// half-changed patterns. The mutex is never held while the stack is called, since its calls may
// block.
class GattChannel final : public BluetoothReportChannel {
public:
    // The patterns of the mouse's interfaces while a Bluetooth mouse is present.
    static constexpr std::string_view kMouseVidPattern = "VID&02045E";
    static constexpr std::string_view kMousePidPattern = "PID&0086";

    static constexpr std::uint16_t kReportCharacteristic = 0xFEE3;
    static constexpr std::uint16_t kStatusCharacteristic = 0xFEE4;
    // Longer reports are refused.
    static constexpr std::size_t kMaxReportSize = 996;
    // Only descriptors below this attribute handle get notifications enabled.
    static constexpr std::uint16_t kDescriptorHandleLimit = 255;
    // A device is recorded only when its friendly name and its first hardware identifier each
    // fit this many UTF-16 units with a terminator, so at most one unit fewer of text.
    static constexpr std::size_t kDevicePropertyUnits = 260;

    // Receives each status message the mouse notifies, on a thread of the stack. Required.
    using StatusHandler = std::function<void(const StatusMessage& message)>;

    GattChannel(platform::BluetoothLe& stack, StatusHandler onStatus);
    GattChannel(const GattChannel&) = delete;
    GattChannel& operator=(const GattChannel&) = delete;

    void SetPatterns(std::string_view vid, std::string_view pid);
    void ClearPatterns();

    // Writes report to the first interface of the mouse that takes it; the value written is
    // exactly the report's bytes. True when it was taken.
    bool WriteReport(std::span<const std::uint8_t> report) override;

    // Records the connected devices' addresses, then on every interface of the mouse enables the
    // status characteristic's notifications and registers for its values. Each registration
    // replaces (and ends) the one held before.
    void Subscribe();

    // Ends the registration held, if any.
    void Unsubscribe();

private:
    // What a write or a subscription works on, taken whole under the mutex.
    struct Snapshot {
        std::string vidPattern;
        std::string pidPattern;
        std::shared_ptr<const BleAddressList> bleAddresses;
    };

    [[nodiscard]] Snapshot TakeSnapshot() const;
    void RebuildAddresses();
    bool WriteThrough(const std::string& interfacePath, std::span<const std::uint8_t> report);
    void SubscribeThrough(const std::string& interfacePath);
    void KeepRegistration(std::unique_ptr<platform::GattNotificationRegistration> registration);
    void OnValueChanged(std::span<const std::uint8_t> value) const;

    platform::BluetoothLe& stack_;
    const StatusHandler onStatus_;

    mutable std::mutex mutex_;
    std::string vidPattern_;
    std::string pidPattern_;
    std::shared_ptr<const BleAddressList> bleAddresses_;
    // Declared last so that it is destroyed (and quietly unregistered) before the handler.
    std::unique_ptr<platform::GattNotificationRegistration> notifyHandle_;
};

}  // namespace orvex
