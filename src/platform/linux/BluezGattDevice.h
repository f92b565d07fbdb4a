#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/BluetoothLe.h"
#include "platform/linux/BluezNotifySessions.h"
#include "platform/linux/DbusThread.h"

namespace orvex::platform {

// Runs operation on the connection's thread; what it throws becomes the failure's reason there,
// so that no exception crosses threads.
template <typename T, typename Operation>
GattResult<T> AttemptOnBus(DbusThread& thread, Operation operation) {
    return thread.Run([&operation]() -> GattResult<T> {
        try {
            return GattResult<T>::Ok(operation());
        } catch (const std::exception& error) {
            return GattResult<T>::Failed(error.what());
        }
    });
}

// A GATT service of BlueZ opened by its object path. Every call reads BlueZ's objects afresh;
// attributes are found again by their handles, which BlueZ puts in their object names.
class BluezGattDevice final : public GattDevice {
public:
    BluezGattDevice(std::shared_ptr<DbusThread> thread, std::shared_ptr<BluezNotifySessions> sessions,
                    std::string devicePath, GattService service);

    GattResult<std::vector<GattService>> Services() override;
    GattResult<std::vector<GattCharacteristic>> Characteristics(const GattService& service) override;
    GattResult<std::vector<GattDescriptor>> Descriptors(const GattCharacteristic& characteristic) override;
    GattResult<std::vector<std::uint8_t>> ReadDescriptor(const GattDescriptor& descriptor) override;
    // BlueZ keeps the client characteristic configuration to itself and turns notifications on
    // with a notify session of the characteristic, which the registration starts: this only
    // checks that the descriptor is the client characteristic configuration.
    GattStatus EnableNotifications(const GattDescriptor& descriptor) override;
    GattStatus WriteValue(const GattCharacteristic& characteristic, std::span<const std::uint8_t> value) override;
    // Listens to the characteristic's values first, then joins its notify session, so that no
    // value notified once the session has started is missed. Fails, keeping nothing, when BlueZ
    // refuses the session.
    GattResult<std::unique_ptr<GattNotificationRegistration>> RegisterValueChanged(
        const GattCharacteristic& characteristic, GattValueHandler handler) override;

private:
    [[nodiscard]] std::string ServicePath(std::uint16_t serviceHandle) const;
    [[nodiscard]] std::string CharacteristicPath(std::uint16_t serviceHandle, std::uint16_t characteristicHandle) const;

    std::shared_ptr<DbusThread> thread_;
    std::shared_ptr<BluezNotifySessions> sessions_;
    std::string devicePath_;
    GattService service_;
};

}  // namespace orvex::platform
