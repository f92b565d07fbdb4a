#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/BluetoothLe.h"

namespace orvex::test {

// What a fake interface can be told to fail.
enum class GattOperation {
    Open,
    Services,
    Characteristics,
    Descriptors,
    ReadDescriptor,
    EnableNotifications,
    WriteValue,
    RegisterValueChanged,
    Unregister,
};

// One GATT service interface: its path and the attributes behind it. Characteristics belong to
// the service whose attribute handle is their service handle, descriptors to the characteristic
// whose attribute handle is their characteristic handle.
struct FakeGattInterface {
    std::string path;
    std::vector<platform::GattService> services;
    std::vector<platform::GattCharacteristic> characteristics;
    std::vector<platform::GattDescriptor> descriptors;
    std::set<GattOperation> failing;
};

inline platform::GattUuid ShortUuid(std::uint16_t value) { return {true, value}; }
inline platform::GattUuid LongUuid(std::uint32_t leadingBits) { return {false, leadingBits}; }

// The mouse's vendor service as an interface of the device with this address (12 hex digits):
// a writable 0xFEE3, a notifiable 0xFEE4 with its configuration descriptor at handle 0x16. The
// path is in lower case, as the stack may give it; `service` tells interfaces of one device apart.
inline FakeGattInterface MouseInterface(const std::string& address, const std::string& service = "fee0") {
    constexpr std::uint16_t kService = 0x10;
    return FakeGattInterface{
        .path = "/gatt/dev_vid&02045e_pid&0086_rev&0001_" + address + "/service_" + service,
        .services = {{ShortUuid(0xFEE0), kService}},
        .characteristics = {{kService, ShortUuid(0xFEE3), 0x12, true, false},
                            {kService, ShortUuid(0xFEE4), 0x15, false, true}},
        .descriptors = {{kService, 0x15, ShortUuid(0x2902), 0x16}},
        .failing = {},
    };
}

// A connected device whose first hardware identifier carries this address.
inline platform::BluetoothDeviceNode ConnectedDevice(const std::string& address) {
    return {0, "Mouse", {"LEDEV_" + address}};
}

// An in-memory Bluetooth LE stack: interfaces and devices as the test sets them, every write,
// enabled descriptor and registration recorded, and values that the test notifies into the
// live registrations. Safe to use from several threads. It must outlive the registrations it
// hands out.
class FakeBluetoothLe final : public platform::BluetoothLe {
public:
    struct Write {
        std::string path;
        std::uint16_t characteristicHandle = 0;
        std::vector<std::uint8_t> value;
        bool operator==(const Write&) const = default;
    };
    struct EnabledDescriptor {
        std::string path;
        std::uint16_t descriptorHandle = 0;
        bool operator==(const EnabledDescriptor&) const = default;
    };
    struct Registration {
        std::string path;
        std::uint16_t characteristicHandle = 0;
        bool active = true;
        bool operator==(const Registration&) const = default;
    };

    void AddInterface(FakeGattInterface gattInterface) {
        const std::lock_guard lock(mutex_);
        interfaces_.push_back(std::move(gattInterface));
    }
    // The interface goes away: it is no longer listed and every operation on it fails.
    void RemoveInterface(const std::string& path) {
        const std::lock_guard lock(mutex_);
        std::erase_if(interfaces_, [&](const FakeGattInterface& candidate) { return candidate.path == path; });
    }
    void SetDevices(std::vector<platform::BluetoothDeviceNode> devices) {
        const std::lock_guard lock(mutex_);
        devices_ = std::move(devices);
    }
    // What AdapterPowered answers; nothing (no adapter) until set.
    void SetAdapterPowered(std::optional<bool> powered) {
        const std::lock_guard lock(mutex_);
        adapterPowered_ = powered;
    }
    // Makes operation of the interface at path fail (or succeed again) from now on.
    void SetFailing(const std::string& path, GattOperation operation, bool failing = true) {
        const std::lock_guard lock(mutex_);
        FakeGattInterface* found = Find(path);
        if (found == nullptr) {
            throw std::invalid_argument("no interface " + path);
        }
        if (failing) {
            found->failing.insert(operation);
        } else {
            found->failing.erase(operation);
        }
    }

    [[nodiscard]] std::vector<std::string> Opened() const { return Copy(opened_); }
    [[nodiscard]] std::vector<Write> Writes() const { return Copy(writes_); }
    // The writes recorded so far, forgotten by the fake.
    std::vector<Write> TakeWrites() {
        const std::lock_guard lock(mutex_);
        return std::exchange(writes_, {});
    }
    [[nodiscard]] std::vector<EnabledDescriptor> Enabled() const { return Copy(enabled_); }
    [[nodiscard]] std::vector<Registration> Registrations() const {
        const std::lock_guard lock(mutex_);
        std::vector<Registration> registrations;
        for (const Handler& handler : handlers_) {
            registrations.push_back(handler.registration);
        }
        return registrations;
    }

    // Delivers value to every live registration, as the stack's thread would; returns how many.
    std::size_t Notify(std::span<const std::uint8_t> value) {
        std::vector<platform::GattValueHandler> live;
        {
            const std::lock_guard lock(mutex_);
            for (const Handler& handler : handlers_) {
                if (handler.registration.active) {
                    live.push_back(handler.call);
                }
            }
        }
        for (const auto& call : live) {
            call(value);
        }
        return live.size();
    }

    // Reports an interface arriving or going away to the watcher, if any.
    void ReportInterface(platform::DeviceInterfaceEvent event, const std::string& name) {
        platform::DeviceInterfaceHandler watcher;
        {
            const std::lock_guard lock(mutex_);
            watcher = watcher_;
        }
        if (watcher) {
            watcher(event, name);
        }
    }

    std::vector<std::string> GattServiceInterfaces() override {
        const std::lock_guard lock(mutex_);
        std::vector<std::string> paths;
        for (const FakeGattInterface& gattInterface : interfaces_) {
            paths.push_back(gattInterface.path);
        }
        return paths;
    }
    std::vector<platform::BluetoothDeviceNode> BluetoothDevices() override { return Copy(devices_); }
    std::optional<bool> AdapterPowered() override {
        const std::lock_guard lock(mutex_);
        return adapterPowered_;
    }
    platform::GattResult<std::unique_ptr<platform::GattDevice>> Open(const std::string& interfacePath) override {
        const std::lock_guard lock(mutex_);
        opened_.push_back(interfacePath);
        if (Fails(interfacePath, GattOperation::Open)) {
            return platform::GattResult<std::unique_ptr<platform::GattDevice>>::Failed("open refused");
        }
        return platform::GattResult<std::unique_ptr<platform::GattDevice>>::Ok(
            std::make_unique<Device>(*this, interfacePath));
    }
    void WatchDeviceInterfaces(platform::DeviceInterfaceHandler handler) override {
        const std::lock_guard lock(mutex_);
        watcher_ = std::move(handler);
    }

private:
    struct Handler {
        Registration registration;
        platform::GattValueHandler call;
    };

    class Device final : public platform::GattDevice {
    public:
        Device(FakeBluetoothLe& stack, std::string path) : stack_(stack), path_(std::move(path)) {}

        platform::GattResult<std::vector<platform::GattService>> Services() override {
            return Answer(GattOperation::Services, [](const FakeGattInterface& found) { return found.services; });
        }
        platform::GattResult<std::vector<platform::GattCharacteristic>> Characteristics(
            const platform::GattService& service) override {
            return Answer(GattOperation::Characteristics, [&](const FakeGattInterface& found) {
                return Select(found.characteristics, [&](const platform::GattCharacteristic& characteristic) {
                    return characteristic.serviceHandle == service.attributeHandle;
                });
            });
        }
        platform::GattResult<std::vector<platform::GattDescriptor>> Descriptors(
            const platform::GattCharacteristic& characteristic) override {
            return Answer(GattOperation::Descriptors, [&](const FakeGattInterface& found) {
                return Select(found.descriptors, [&](const platform::GattDescriptor& descriptor) {
                    return descriptor.characteristicHandle == characteristic.attributeHandle;
                });
            });
        }
        platform::GattResult<std::vector<std::uint8_t>> ReadDescriptor(const platform::GattDescriptor&) override {
            return Answer(GattOperation::ReadDescriptor,
                          [](const FakeGattInterface&) { return std::vector<std::uint8_t>{0x00, 0x00}; });
        }
        platform::GattStatus EnableNotifications(const platform::GattDescriptor& descriptor) override {
            return Answer(GattOperation::EnableNotifications, [&](const FakeGattInterface&) {
                stack_.enabled_.push_back({path_, descriptor.attributeHandle});
                return std::monostate{};
            });
        }
        platform::GattStatus WriteValue(const platform::GattCharacteristic& characteristic,
                                        std::span<const std::uint8_t> value) override {
            const std::lock_guard lock(stack_.mutex_);
            stack_.writes_.push_back({path_, characteristic.attributeHandle, {value.begin(), value.end()}});
            if (stack_.Fails(path_, GattOperation::WriteValue)) {
                return platform::GattStatus::Failed("write refused");
            }
            return platform::GattStatus::Ok({});
        }
        platform::GattResult<std::unique_ptr<platform::GattNotificationRegistration>> RegisterValueChanged(
            const platform::GattCharacteristic& characteristic, platform::GattValueHandler handler) override {
            return Answer(GattOperation::RegisterValueChanged, [&](const FakeGattInterface&) {
                stack_.handlers_.push_back({{path_, characteristic.attributeHandle, true}, std::move(handler)});
                return std::unique_ptr<platform::GattNotificationRegistration>(
                    std::make_unique<FakeRegistration>(stack_, stack_.handlers_.size() - 1));
            });
        }

    private:
        // The fake's answer under its lock: produce(interface), or a failure when the operation
        // is switched to fail.
        template <typename Produce, typename Value = std::invoke_result_t<Produce, const FakeGattInterface&>>
        platform::GattResult<Value> Answer(GattOperation operation, Produce produce) {
            const std::lock_guard lock(stack_.mutex_);
            if (stack_.Fails(path_, operation)) {
                return platform::GattResult<Value>::Failed("operation refused");
            }
            return platform::GattResult<Value>::Ok(produce(*stack_.Find(path_)));
        }

        FakeBluetoothLe& stack_;
        std::string path_;
    };

    class FakeRegistration final : public platform::GattNotificationRegistration {
    public:
        FakeRegistration(FakeBluetoothLe& stack, std::size_t index) : stack_(stack), index_(index) {}
        ~FakeRegistration() override {
            const std::lock_guard lock(stack_.mutex_);
            stack_.handlers_[index_].registration.active = false;
        }
        platform::GattStatus Unregister() override {
            const std::lock_guard lock(stack_.mutex_);
            Registration& registration = stack_.handlers_[index_].registration;
            if (stack_.Fails(registration.path, GattOperation::Unregister)) {
                return platform::GattStatus::Failed("unregister refused");
            }
            registration.active = false;
            return platform::GattStatus::Ok({});
        }

    private:
        FakeBluetoothLe& stack_;
        std::size_t index_;
    };

    template <typename T, typename Keep>
    static std::vector<T> Select(const std::vector<T>& items, Keep keep) {
        std::vector<T> selected;
        std::copy_if(items.begin(), items.end(), std::back_inserter(selected), keep);
        return selected;
    }

    template <typename T>
    std::vector<T> Copy(const std::vector<T>& items) const {
        const std::lock_guard lock(mutex_);
        return items;
    }

    // Callers hold mutex_.
    FakeGattInterface* Find(const std::string& path) {
        const auto found = std::find_if(interfaces_.begin(), interfaces_.end(),
                                        [&](const FakeGattInterface& candidate) { return candidate.path == path; });
        return found == interfaces_.end() ? nullptr : &*found;
    }
    // An interface that is not (or no longer) there fails everything.
    bool Fails(const std::string& path, GattOperation operation) {
        const FakeGattInterface* found = Find(path);
        return found == nullptr || found->failing.contains(operation);
    }

    mutable std::mutex mutex_;
    std::vector<FakeGattInterface> interfaces_;
    std::vector<platform::BluetoothDeviceNode> devices_;
    std::optional<bool> adapterPowered_;
    std::vector<std::string> opened_;
    std::vector<Write> writes_;
    std::vector<EnabledDescriptor> enabled_;
    std::vector<Handler> handlers_;
    platform::DeviceInterfaceHandler watcher_;
};

}  // namespace orvex::test
