/*
 * Serves one opened GATT service of a BlueZ device by reading and calling the attribute objects
 * below the device's object path. Each operation builds its attribute's object path from the
 * handles it is given and runs on the shared DbusThread through AttemptOnBus. The listings read
 * BlueZ's objects afresh on every call. RegisterValueChanged pairs a PropertiesChanged match with
 * a membership of the characteristic's notify session. The returned registration undoes both once,
 * and a ValueListener flag keeps the handler silent from the moment Unregister starts.
 */
#include "platform/linux/BluezGattDevice.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "platform/linux/BluezNames.h"
#include "platform/linux/BluezObjects.h"

namespace orvex::platform {
namespace {

// The 16-bit UUID of the client characteristic configuration descriptor.
constexpr std::uint16_t kClientConfigurationUuid = 0x2902;

// An attribute object directly below a parent object, with its handle and UUID.
struct BluezAttribute {
    std::uint16_t handle = 0;
    GattUuid uuid;
    // Points into the ManagedObjects passed to ChildAttributes, so it is valid only while those
    // objects live. Every caller uses it within the same lambda.
    const bluez::Properties* properties = nullptr;  // within the objects it was found in
};

// The attributes of interface directly below parentPath whose names ("<kind>XXXX") and UUIDs
// can be read, in object path order (which is handle order).
std::vector<BluezAttribute> ChildAttributes(const bluez::ManagedObjects& objects, const std::string& parentPath,
                                            const std::string& interface, std::string_view kind) {
    std::vector<BluezAttribute> attributes;
    for (const auto& [path, interfaces] : objects) {
        const auto properties = interfaces.find(interface);
        // Only direct children count, so a descriptor two levels below a service is not taken as
        // one of its characteristics.
        if (properties == interfaces.end() || ParentPathOf(path) != parentPath) {
            continue;
        }
        const std::optional<std::uint16_t> handle = AttributeHandleOf(path, kind);
        const std::optional<GattUuid> uuid =
            ParseUuid(bluez::PropertyOf<std::string>(properties->second, "UUID").value_or(""));
        // An object whose name has no readable handle, or whose UUID does not parse, is skipped
        // instead of failing the whole listing.
        if (handle && uuid) {
            attributes.push_back({*handle, *uuid, &properties->second});
        }
    }
    return attributes;
}

bool HasAnyFlag(const std::vector<std::string>& flags, std::initializer_list<std::string_view> wanted) {
    // True when any flag is in wanted; an empty flag list gives false.
    return std::any_of(flags.begin(), flags.end(), [&wanted](const std::string& flag) {
        return std::find(wanted.begin(), wanted.end(), flag) != wanted.end();
    });
}

// What a value-change match shares with its handler; the handler is called only while active.
struct ValueListener {
    explicit ValueListener(GattValueHandler valueHandler) : handler(std::move(valueHandler)) {}
    GattValueHandler handler;
    // Atomic because Unregister clears it on the caller's thread while the match handler reads it
    // on the connection's thread.
    std::atomic<bool> active{true};
};

// A match on the PropertiesChanged signals of one characteristic, and a membership of its notify
// session.
class BluezValueRegistration final : public GattNotificationRegistration {
public:
    BluezValueRegistration(std::shared_ptr<DbusThread> thread, std::shared_ptr<BluezNotifySessions> sessions,
                           std::shared_ptr<BluezNotifySessions::Session> session,
                           std::shared_ptr<ValueListener> listener, sdbus::Slot match)
        : thread_(std::move(thread)),
          sessions_(std::move(sessions)),
          session_(std::move(session)),
          listener_(std::move(listener)),
          match_(std::move(match)) {}
    ~BluezValueRegistration() override {
        // The destructor unregisters only when Unregister has not already emptied the match, and
        // it drops the result.
        if (match_) {
            Unregister();
        }
    }
    BluezValueRegistration(const BluezValueRegistration&) = delete;
    BluezValueRegistration& operator=(const BluezValueRegistration&) = delete;

    GattStatus Unregister() override {
        if (!match_) {
            return GattStatus::Failed("the registration has already ended");
        }
        // The listener is silenced first, so no value reaches the handler after Unregister starts,
        // even before the match is gone.
        listener_->active = false;
        ReleaseMatch();
        // The session is left last, when the listener is already silent and the match already
        // released, whatever Leave's outcome.
        return AttemptOnBus<std::monostate>(*thread_, [this] {
            sessions_->Leave(thread_->Connection(), *session_);
            return std::monostate{};
        });
    }

private:
    // The match goes on the connection's thread; from inside a handler, once that handler is done.
    void ReleaseMatch() {
        // The slot is moved into a shared_ptr so that the posted task can own it after this
        // function returns; match_ is empty from here on.
        auto match = std::make_shared<sdbus::Slot>(std::move(match_));
        if (thread_->IsCurrent()) {
            thread_->Post([match] { match->reset(); });
        } else {
            thread_->Run([&match] { match->reset(); });
        }
    }

    std::shared_ptr<DbusThread> thread_;
    std::shared_ptr<BluezNotifySessions> sessions_;
    std::shared_ptr<BluezNotifySessions::Session> session_;
    std::shared_ptr<ValueListener> listener_;
    sdbus::Slot match_;
};

}  // namespace

BluezGattDevice::BluezGattDevice(std::shared_ptr<DbusThread> thread, std::shared_ptr<BluezNotifySessions> sessions,
                                 std::string devicePath, GattService service)
    : thread_(std::move(thread)),
      sessions_(std::move(sessions)),
      devicePath_(std::move(devicePath)),
      service_(service) {}

GattResult<std::vector<GattService>> BluezGattDevice::Services() {
    // Only the opened service is ever reported, and only while BlueZ still has its object.
    return AttemptOnBus<std::vector<GattService>>(*thread_, [this] {
        const std::string path = ServicePath(service_.attributeHandle);
        if (bluez::InterfaceOf(bluez::ReadManagedObjects(thread_->Connection()), path,
                               bluez::kGattServiceInterface) == nullptr) {
            throw std::runtime_error("no GATT service at " + path);
        }
        return std::vector<GattService>{service_};
    });
}

GattResult<std::vector<GattCharacteristic>> BluezGattDevice::Characteristics(const GattService& service) {
    return AttemptOnBus<std::vector<GattCharacteristic>>(*thread_, [this, &service] {
        const bluez::ManagedObjects objects = bluez::ReadManagedObjects(thread_->Connection());
        std::vector<GattCharacteristic> characteristics;
        for (const BluezAttribute& attribute : ChildAttributes(objects, ServicePath(service.attributeHandle),
                                                               bluez::kGattCharacteristicInterface, "char")) {
            // A missing Flags property counts as no flags, which makes both of the tests below
            // false.
            const auto flags = bluez::PropertyOf<std::vector<std::string>>(*attribute.properties, "Flags")
                                   .value_or(std::vector<std::string>{});
            // The first test accepts any of the three write flags, and the second accepts either
            // notify or indicate.
            characteristics.push_back({service.attributeHandle, attribute.uuid, attribute.handle,
                                       HasAnyFlag(flags, {"write", "write-without-response", "reliable-write"}),
                                       HasAnyFlag(flags, {"notify", "indicate"})});
        }
        return characteristics;
    });
}

GattResult<std::vector<GattDescriptor>> BluezGattDevice::Descriptors(const GattCharacteristic& characteristic) {
    return AttemptOnBus<std::vector<GattDescriptor>>(*thread_, [this, &characteristic] {
        const bluez::ManagedObjects objects = bluez::ReadManagedObjects(thread_->Connection());
        std::vector<GattDescriptor> descriptors;
        for (const BluezAttribute& attribute :
             ChildAttributes(objects, CharacteristicPath(characteristic.serviceHandle, characteristic.attributeHandle),
                             bluez::kGattDescriptorInterface, "desc")) {
            descriptors.push_back(
                {characteristic.serviceHandle, characteristic.attributeHandle, attribute.uuid, attribute.handle});
        }
        return descriptors;
    });
}

GattResult<std::vector<std::uint8_t>> BluezGattDevice::ReadDescriptor(const GattDescriptor& descriptor) {
    return AttemptOnBus<std::vector<std::uint8_t>>(*thread_, [this, &descriptor] {
        // The path goes service, characteristic, descriptor, each named by its kind and handle
        // below its parent.
        const std::string path = AttributePath(
            CharacteristicPath(descriptor.serviceHandle, descriptor.characteristicHandle), "desc",
            descriptor.attributeHandle);
        std::vector<std::uint8_t> value;
        bluez::BluezObject(thread_->Connection(), path)
            ->callMethod("ReadValue")
            .onInterface(bluez::kGattDescriptorInterface)
            .withArguments(bluez::kNoOptions)
            .storeResultsTo(value);
        return value;
    });
}

GattStatus BluezGattDevice::EnableNotifications(const GattDescriptor& descriptor) {
    // Nothing is written on the bus; the only check is that the descriptor is the client
    // configuration one.
    if (!descriptor.uuid.Is(kClientConfigurationUuid)) {
        return GattStatus::Failed("only the client characteristic configuration turns notifications on");
    }
    return GattStatus::Ok({});
}

GattStatus BluezGattDevice::WriteValue(const GattCharacteristic& characteristic, std::span<const std::uint8_t> value) {
    // The span is captured, not its bytes, which are copied into a vector when the call is built.
    return AttemptOnBus<std::monostate>(*thread_, [this, &characteristic, value] {
        // storeResultsTo with no arguments sends the call and waits for BlueZ's reply, so a failed
        // write comes back as an error.
        bluez::BluezObject(thread_->Connection(),
                           CharacteristicPath(characteristic.serviceHandle, characteristic.attributeHandle))
            ->callMethod("WriteValue")
            .onInterface(bluez::kGattCharacteristicInterface)
            .withArguments(std::vector<std::uint8_t>(value.begin(), value.end()), bluez::kNoOptions)
            .storeResultsTo();
        return std::monostate{};
    });
}

GattResult<std::unique_ptr<GattNotificationRegistration>> BluezGattDevice::RegisterValueChanged(
    const GattCharacteristic& characteristic, GattValueHandler handler) {
    return AttemptOnBus<std::unique_ptr<GattNotificationRegistration>>(*thread_, [&]() {
        const std::string path = CharacteristicPath(characteristic.serviceHandle, characteristic.attributeHandle);
        // Shared by the match handler and the registration, so it stays valid for as long as the
        // match holds the handler.
        auto listener = std::make_shared<ValueListener>(std::move(handler));
        // The match is added before the characteristic's notify session is joined, so a value
        // signalled right after joining is not missed.
        sdbus::Slot match = thread_->Connection().addMatch(
            bluez::SignalRule(bluez::kPropertiesInterface, "PropertiesChanged") + ",path='" + path + "',arg0='" +
                bluez::kGattCharacteristicInterface + "'",
            bluez::Guarded([listener](sdbus::Message& message) {
                std::string interface;
                bluez::Properties changed;
                message >> interface >> changed;
                // A signal that changes other properties but not Value is ignored.
                const auto value = bluez::PropertyOf<std::vector<std::uint8_t>>(changed, "Value");
                if (value && listener->active) {
                    listener->handler(*value);
                }
            }));
        // When joining throws, the local match is destroyed as the lambda unwinds, so a failed
        // registration leaves no match behind.
        std::shared_ptr<BluezNotifySessions::Session> session = sessions_->Join(thread_->Connection(), path);
        return std::unique_ptr<GattNotificationRegistration>(std::make_unique<BluezValueRegistration>(
            thread_, sessions_, std::move(session), listener, std::move(match)));
    });
}

std::string BluezGattDevice::ServicePath(std::uint16_t serviceHandle) const {
    // Service paths hang below devicePath_, each named by its kind and handle.
    return AttributePath(devicePath_, "service", serviceHandle);
}

std::string BluezGattDevice::CharacteristicPath(std::uint16_t serviceHandle,
                                                std::uint16_t characteristicHandle) const {
    return AttributePath(ServicePath(serviceHandle), "char", characteristicHandle);
}

}  // namespace orvex::platform
