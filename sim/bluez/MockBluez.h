#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/VirtualMouse.h"
#include "sim/bluez/MockDevice.h"

namespace sdbus {
class IObject;
}

namespace orvex::platform {
class DbusThread;
}

namespace orvex::sim {

// A BlueZ of our own for tests: owns "org.bluez" on a bus, with the object manager at "/", the
// adapter "/org/bluez/hci0" and the mouse as its first device. It has its own connection and
// thread, so it runs in the same process as its client. The mouse's GATT service is backed by
// a VirtualMouse on the Bluetooth channel: writes are reports to it, and its status messages
// become notifications while they are on. Further devices show the same service and only
// record what they are asked. Devices are bonded unless told otherwise (see MockDeviceOptions). Every call may come from any thread and is done on the mock's
// thread before it returns.
class MockBluez {
public:
    explicit MockBluez(const std::string& busAddress, const MockDeviceOptions& mouse = {});
    // As BlueZ stopping: the name and the objects go without a signal for the objects.
    ~MockBluez();
    MockBluez(const MockBluez&) = delete;
    MockBluez& operator=(const MockBluez&) = delete;

    void AddDevice(const MockDeviceOptions& options);
    // Connects or disconnects the device with that address (the mouse when none is given).
    void Connect(const std::string& address = {});
    void Disconnect(const std::string& address = {});
    // Drops the device's objects at once, as when it is unpaired.
    void RemoveDevice(const std::string& address = {});
    // Turns the adapter on or off; turning it off disconnects every device, as BlueZ does.
    void SetPowered(bool powered);

    // As a BlueZ that is busy or hung: from now on it takes no call and sends nothing, so every
    // call to it waits, until ResumeAnswering. Calls to the mock wait as well meanwhile. Both
    // come from one thread (the test's).
    void StopAnswering();
    // Answers what was asked meanwhile, and goes on as before.
    void ResumeAnswering();

    // A value notified by the mouse, of any length, while notifications are on.
    void Notify(const GattValue& value);
    // Runs use with the mouse, alone; its status messages are notified afterwards.
    void WithMouse(const std::function<void(VirtualMouse&)>& use);

    [[nodiscard]] MockGattActivity Activity(const std::string& address = {}) const;

private:
    void SetConnected(const std::string& address, bool connected);
    // The same on the mock's thread.
    void SetConnectedHere(MockDevice& device, bool connected);
    // The device with that address, the mouse when empty; null when there is none.
    MockDevice* Find(const std::string& address) const;
    // Sends the mouse's status messages as notifications, or drops them while those are off.
    void PumpStatus();

    std::string mouseAddress_;
    // Kept while BlueZ does not answer; its value lets the mock's thread go on.
    std::optional<std::promise<void>> answering_;
    std::unique_ptr<platform::DbusThread> thread_;
    // Used on the mock's thread only.
    VirtualMouse mouse_;
    std::unique_ptr<sdbus::IObject> root_;
    std::unique_ptr<sdbus::IObject> adapter_;
    bool powered_ = true;
    std::vector<std::unique_ptr<MockDevice>> devices_;
};

}  // namespace orvex::sim
