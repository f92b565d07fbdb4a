/*
 * Runs a test BlueZ on its own D-Bus thread. Every public call is carried onto that thread with
 * Run, so the VirtualMouse and the exported objects are touched from one thread only. Writes to
 * the mouse's GATT characteristic become Bluetooth reports, and PumpStatus turns each status the
 * mouse then queues into a notification. StopAnswering parks the thread on a future, so incoming
 * D-Bus calls and Run requests pile up until ResumeAnswering releases it.
 */
#include "sim/bluez/MockBluez.h"

#include <algorithm>
#include <sdbus-c++/sdbus-c++.h>

#include "platform/linux/DbusThread.h"

namespace orvex::sim {
namespace {

const std::string kAdapterPath = "/org/bluez/hci0";
const std::string kAdapterInterface = "org.bluez.Adapter1";

}  // namespace

MockBluez::MockBluez(const std::string& busAddress, const MockDeviceOptions& mouse)
    : mouseAddress_(mouse.address),
      thread_(std::make_unique<platform::DbusThread>(sdbus::createSessionBusConnectionWithAddress(busAddress))) {
    thread_->Run([this, &mouse] {
        sdbus::IConnection& connection = thread_->Connection();
        root_ = sdbus::createObject(connection, "/");
        root_->addObjectManager();
        adapter_ = sdbus::createObject(connection, kAdapterPath);
        adapter_->registerProperty("Address").onInterface(kAdapterInterface).withGetter([] {
            return std::string("00:1A:7D:DA:71:13");
        });
        adapter_->registerProperty("Powered").onInterface(kAdapterInterface).withGetter([this] { return powered_; });
        adapter_->finishRegistration();
        // The first device is the mouse. Each write to it is fed to the VirtualMouse as a
        // Bluetooth report, and the statuses that result are notified at once.
        devices_.push_back(std::make_unique<MockDevice>(connection, kAdapterPath, mouse, [this](const GattValue& value) {
            mouse_.ReceiveReport(Channel::Bluetooth, value);
            PumpStatus();
        }));
        // Plugging sends the initial battery status. It is dropped when nobody has notifications
        // on.
        if (mouse.connected) {
            mouse_.Plug(Channel::Bluetooth);
            PumpStatus();
        }
        // The name is requested last, so a client waiting for org.bluez finds the adapter and the
        // mouse already exported.
        connection.requestName("org.bluez");
    });
}

MockBluez::~MockBluez() {
    // The parked thread is released first; otherwise the Run below would queue behind the wait.
    ResumeAnswering();
    thread_->Run([this] {
        devices_.clear();
        adapter_.reset();
        root_.reset();
    });
}

// The mock's thread waits in a piece of work of its own: it neither dispatches the calls that
// come in nor runs what the mock is asked, which both queue up until the wait ends.
void MockBluez::StopAnswering() {
    // A second StopAnswering while stopped does nothing, so one ResumeAnswering releases the
    // thread.
    if (answering_) {
        return;
    }
    answering_.emplace();
    // Posted rather than run, because the work blocks the mock's thread until the test's thread
    // sets the promise. The shared future gives the work its own handle while answering_ keeps the
    // promise.
    thread_->Post([resumed = answering_->get_future().share()] { resumed.wait(); });
}

void MockBluez::ResumeAnswering() {
    if (answering_) {
        // Setting the value wakes the parked work. Resetting answering_ lets a later StopAnswering
        // park the thread again.
        answering_->set_value();
        answering_.reset();
    }
}

void MockBluez::AddDevice(const MockDeviceOptions& options) {
    thread_->Run([this, &options] {
        devices_.push_back(std::make_unique<MockDevice>(thread_->Connection(), kAdapterPath, options,
                                                        [](const GattValue& /*value*/) {}));
        // Added after clients may have listed the objects, so the new device and its GATT objects
        // are signalled as added.
        devices_.back()->Announce();
    });
}

void MockBluez::Connect(const std::string& address) { SetConnected(address, true); }

void MockBluez::Disconnect(const std::string& address) { SetConnected(address, false); }

void MockBluez::SetConnected(const std::string& address, bool connected) {
    thread_->Run([this, &address, connected] {
        if (MockDevice* device = Find(address)) {
            SetConnectedHere(*device, connected);
        }
    });
}

void MockBluez::SetConnectedHere(MockDevice& device, bool connected) {
    device.SetConnected(connected);
    // Only the mouse's device drives the VirtualMouse. Plugging the Bluetooth channel sends a
    // battery status, which is pumped out at once.
    if (device.Address() == mouseAddress_) {
        if (connected) {
            mouse_.Plug(Channel::Bluetooth);
        } else {
            mouse_.Unplug(Channel::Bluetooth);
        }
        PumpStatus();
    }
}

void MockBluez::RemoveDevice(const std::string& address) {
    thread_->Run([this, &address] {
        if (MockDevice* device = Find(address)) {
            device->Remove();
        }
    });
}

void MockBluez::SetPowered(bool powered) {
    thread_->Run([this, powered] {
        powered_ = powered;
        // Powered is signalled before any device disconnects, so clients see the adapter go off
        // first.
        adapter_->emitPropertiesChangedSignal(kAdapterInterface, {"Powered"});
        if (!powered) {
            for (const auto& device : devices_) {
                SetConnectedHere(*device, false);
            }
        }
    });
}

void MockBluez::Notify(const GattValue& value) {
    // The empty address finds the mouse.
    thread_->Run([this, &value] { Find({})->Notify(value); });
}

void MockBluez::WithMouse(const std::function<void(VirtualMouse&)>& use) {
    thread_->Run([this, &use] {
        // use runs on the mock's thread, so it never overlaps a write reaching the mouse.
        use(mouse_);
        PumpStatus();
    });
}

MockGattActivity MockBluez::Activity(const std::string& address) const {
    return thread_->Run([this, &address] {
        const MockDevice* device = Find(address);
        // An unknown address yields empty activity rather than an error.
        return device != nullptr ? device->Activity() : MockGattActivity{};
    });
}

MockDevice* MockBluez::Find(const std::string& address) const {
    // An empty address stands for the mouse, which is why the public calls default to an empty
    // address.
    const std::string& wanted = address.empty() ? mouseAddress_ : address;
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [&wanted](const auto& device) { return device->Address() == wanted; });
    return found != devices_.end() ? found->get() : nullptr;
}

void MockBluez::PumpStatus() {
    MockDevice& mouse = *Find({});
    // Statuses are taken from the Bluetooth outbox only. TakeStatus has already emptied the queue,
    // so a status is lost when the device's Notify refuses it (not connected, or no session).
    for (const MouseStatus& status : mouse_.TakeStatus(Channel::Bluetooth)) {
        const auto bytes = status.Bytes();
        mouse.Notify(GattValue(bytes.begin(), bytes.end()));
    }
}

}  // namespace orvex::sim
