/*
 * Checks the BlueZ-backed BluetoothLe stack against a simulated BlueZ (MockBluez) on a private
 * system bus. The tests cover interface paths, device listing, GATT discovery, writes,
 * notification sessions, device watching, disconnection, a BlueZ restart and a bus without BlueZ.
 * The fixture's members are built in declaration order: bus, then mock, then stack, so
 * ConnectSystemBluetooth runs once the mock exists, and the stack is destroyed first. The mock's
 * Activity() record and WithMouse callback show what reached the simulated device. Values and
 * watch events come from the stack's thread and are collected in Received, whose bounded wait
 * blocks a test until the expected count arrives.
 */
#include "platform/linux/BluezBluetoothLe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "device/model/ProfileRecord.h"
#include "device/model/SettingsReports.h"
#include "sim/MouseSettings.h"
#include "sim/bluez/MockBluez.h"
#include "support/PrivateSystemBus.h"

namespace orvex::platform {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using Bytes = std::vector<std::uint8_t>;

const std::string kMouseDevice = "/org/bluez/hci0/dev_D6_E2_B5_D2_C3_A1";
const std::string kMouseIdentity = "VID&02045E_PID&0086_REV&0100_D6E2B5D2C3A1";
// The identity is the vendor, product and revision followed by the address without separators, so
// D6_E2_B5_D2_C3_A1 ends the identity as D6E2B5D2C3A1; '#' joins it to the service object path.
const std::string kMouseInterface = kMouseDevice + "/service0010#" + kMouseIdentity;
// The same 0x10 appears as "service0010" in the interface paths; CharacteristicOf looks the
// service up by this handle alone.
constexpr std::uint16_t kServiceHandle = 0x10;

// What the stack's thread hands over, waited for a bounded time.
template <typename T>
class Received {
public:
    // notify_all runs while the lock is held, so every pending WaitFor wakes and rechecks its
    // count against the new size.
    void Add(T value) {
        const std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    // Everything received once there are count values, or when waiting has taken too long.
    std::vector<T> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // If the count is not reached within 10 seconds, the shorter vector is returned anyway, so
        // a matcher reports the mismatch instead of the test hanging.
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return values_.size() >= count; });
        return values_;
    }
    // A snapshot taken without waiting, used to show that something has not arrived.
    std::vector<T> Values() {
        const std::lock_guard lock(mutex_);
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Kept in arrival order, so ElementsAre also checks the order in which the stack delivered
    // values.
    std::vector<T> values_;
};

using ReceivedValues = Received<Bytes>;
using DeviceEvent = std::pair<DeviceInterfaceEvent, std::string>;

// The span does not own its bytes, so each value is copied into Bytes before storing; received is
// captured by reference and must live as long as the stack may call the handler.
GattValueHandler RecordInto(ReceivedValues& received) {
    return [&received](std::span<const std::uint8_t> value) { received.Add(Bytes(value.begin(), value.end())); };
}

// Fixture whose tests all start with the mock's default mouse connected and bonded at
// kMouseDevice.
class BluezBluetoothLeTest : public ::testing::Test {
protected:
    std::unique_ptr<GattDevice> OpenMouse(const std::string& interfacePath = kMouseInterface) {
        auto opened = stack_->Open(interfacePath);
        // EXPECT rather than ASSERT so the helper can still return; callers ASSERT on the returned
        // pointer, which is null on failure.
        EXPECT_TRUE(opened) << opened.error;
        return opened ? std::move(*opened.value) : nullptr;
    }

    static GattCharacteristic CharacteristicOf(GattDevice& device, std::uint16_t uuid) {
        // The service is passed with an empty uuid and only its handle set.
        const auto characteristics = device.Characteristics({{}, kServiceHandle});
        EXPECT_TRUE(characteristics) << characteristics.error;
        // value_or keeps a failed lookup from dereferencing an empty result; the loop then finds
        // nothing and reports the failure.
        for (const GattCharacteristic& characteristic : characteristics.value.value_or(std::vector<GattCharacteristic>{})) {
            if (characteristic.uuid.Is(uuid)) {
                return characteristic;
            }
        }
        ADD_FAILURE() << "no characteristic " << uuid;
        // A default characteristic lets the test go on after ADD_FAILURE has already marked it
        // failed.
        return {};
    }

    // Turns the mouse's notifications on and registers for them.
    static std::unique_ptr<GattNotificationRegistration> Subscribe(GattDevice& device, ReceivedValues& received) {
        // 0xFEE4 is the notifiable characteristic, handle 0x13, as
        // OpenedServiceShowsTheMouseAttributes checks.
        const GattCharacteristic notifier = CharacteristicOf(device, 0xFEE4);
        const auto descriptors = device.Descriptors(notifier);
        EXPECT_TRUE(descriptors && descriptors.value->size() == 1) << descriptors.error;
        // Only an empty list stops the helper; with more than one descriptor the EXPECT fails and
        // the first one is used.
        if (!descriptors || descriptors.value->empty()) {
            return nullptr;
        }
        // The front descriptor is the 0x2902 client configuration; EnableNotifications refuses any
        // other descriptor.
        const GattStatus enabled = device.EnableNotifications(descriptors.value->front());
        EXPECT_TRUE(enabled) << enabled.error;
        // RegisterValueChanged on its own starts a notify session, as the restart test shows, so
        // the handler is in place before values come back.
        auto registration = device.RegisterValueChanged(notifier, RecordInto(received));
        EXPECT_TRUE(registration) << registration.error;
        return registration ? std::move(*registration.value) : nullptr;
    }

    test::PrivateSystemBus bus_;
    // Serves the simulated BlueZ on the private bus built just before it.
    sim::MockBluez bluez_{bus_.Address()};
    // Outlives the stack, which may call a watch handler until it ends.
    Received<DeviceEvent> deviceEvents_;
    // Declared last, so it is constructed after the mock and destroyed before it, deviceEvents_
    // and the bus.
    std::unique_ptr<BluetoothLe> stack_ = ConnectSystemBluetooth();
};

TEST_F(BluezBluetoothLeTest, InterfacePathsNameTheServiceWithTheDeviceIdentifiers) {
    bluez_.AddDevice({.address = "C1:C2:C3:C4:C5:C6"});
    // Without a Modalias the identity is just the address: A1A2A3A4A5A6.
    bluez_.AddDevice({.address = "A1:A2:A3:A4:A5:A6", .modalias = std::nullopt});
    // The Modalias "bluetooth:v1234p5678d0001" becomes VID&011234_PID&5678_REV&0001 in the
    // identity.
    bluez_.AddDevice({.address = "B1:B2:B3:B4:B5:B6", .modalias = "bluetooth:v1234p5678d0001"});
    // A bonded device not connected since BlueZ started has no GATT objects yet.
    bluez_.AddDevice({.address = "E1:E2:E3:E4:E5:E6", .connected = false});

    // Listed in path order, not in the order added; E1 is absent because it has no service
    // objects.
    EXPECT_THAT(stack_->GattServiceInterfaces(),
                ElementsAre("/org/bluez/hci0/dev_A1_A2_A3_A4_A5_A6/service0010#A1A2A3A4A5A6",
                            "/org/bluez/hci0/dev_B1_B2_B3_B4_B5_B6/service0010#VID&011234_PID&5678_REV&0001_B1B2B3B4B5B6",
                            "/org/bluez/hci0/dev_C1_C2_C3_C4_C5_C6/service0010#VID&02045E_PID&0086_REV&0100_C1C2C3C4C5C6",
                            kMouseInterface));
}

// The address identifier comes first; a device with a Modalias adds its vendor and product.
TEST_F(BluezBluetoothLeTest, DevicesShowConnectionAliasAndIdentifiers) {
    bluez_.AddDevice({.address = "C1:C2:C3:C4:C5:C6", .modalias = std::nullopt, .alias = "Keyboard", .connected = false});

    // The result is sorted by path, so C1 comes before the D6 mouse.
    const std::vector<BluetoothDeviceNode> devices = stack_->BluetoothDevices();

    ASSERT_EQ(devices.size(), 2U);
    // kDisconnected comes from connected = false; the connected mouse below has status 0.
    EXPECT_EQ(devices[0].status, BluetoothDeviceNode::kDisconnected);
    EXPECT_EQ(devices[0].friendlyName, "Keyboard");
    // A device without a Modalias has only the address identifier.
    EXPECT_THAT(devices[0].hardwareIds, ElementsAre("BLUEZ\\DEV_C1C2C3C4C5C6"));
    EXPECT_EQ(devices[1].status, 0U);
    EXPECT_EQ(devices[1].friendlyName, "Wireless Mouse");
    EXPECT_THAT(devices[1].hardwareIds, ElementsAre("BLUEZ\\DEV_D6E2B5D2C3A1", "BLUEZ\\VID&02045E_PID&0086_REV&0100"));
}

// Turning the adapter off disconnects the mouse, as BlueZ does.
TEST_F(BluezBluetoothLeTest, TheAdapterTellsWhetherBluetoothIsOn) {
    // AdapterPowered is optional: true or false with BlueZ present, nullopt without it, as
    // ExpectNothingThere checks.
    EXPECT_EQ(stack_->AdapterPowered(), true);
    bluez_.SetPowered(false);
    EXPECT_EQ(stack_->AdapterPowered(), false);
    // The mouse is the only device here, so at(0) is its node.
    EXPECT_EQ(stack_->BluetoothDevices().at(0).status, BluetoothDeviceNode::kDisconnected);
}

TEST_F(BluezBluetoothLeTest, OpenedServiceShowsTheMouseAttributes) {
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);

    const auto services = device->Services();
    ASSERT_TRUE(services) << services.error;
    // The mouse has one service, 0xFEE0, at handle 0x10.
    ASSERT_EQ(services.value->size(), 1U);
    EXPECT_TRUE(services.value->front().uuid.Is(0xFEE0));
    EXPECT_EQ(services.value->front().attributeHandle, kServiceHandle);

    const auto characteristics = device->Characteristics(services.value->front());
    ASSERT_TRUE(characteristics) << characteristics.error;
    // Characteristics come in handle order: writer 0x11, then notifier 0x13.
    ASSERT_EQ(characteristics.value->size(), 2U);
    const GattCharacteristic& writer = characteristics.value->at(0);
    const GattCharacteristic& notifier = characteristics.value->at(1);
    EXPECT_TRUE(writer.uuid.Is(0xFEE3));
    EXPECT_EQ(writer.attributeHandle, 0x11);
    EXPECT_EQ(writer.serviceHandle, kServiceHandle);
    EXPECT_TRUE(writer.writable);
    EXPECT_FALSE(writer.notifiable);
    EXPECT_TRUE(notifier.uuid.Is(0xFEE4));
    EXPECT_EQ(notifier.attributeHandle, 0x13);
    EXPECT_FALSE(notifier.writable);
    EXPECT_TRUE(notifier.notifiable);

    const auto descriptors = device->Descriptors(notifier);
    ASSERT_TRUE(descriptors) << descriptors.error;
    ASSERT_EQ(descriptors.value->size(), 1U);
    const GattDescriptor& configuration = descriptors.value->front();
    EXPECT_TRUE(configuration.uuid.Is(0x2902));
    // The configuration descriptor at 0x14 follows its characteristic at 0x13 and carries both
    // parent handles.
    EXPECT_EQ(configuration.attributeHandle, 0x14);
    EXPECT_EQ(configuration.characteristicHandle, 0x13);
    EXPECT_EQ(configuration.serviceHandle, kServiceHandle);
    const auto value = device->ReadDescriptor(configuration);
    ASSERT_TRUE(value) << value.error;
    // Two zero bytes mean notifications are still off before any session has started.
    EXPECT_EQ(*value.value, (Bytes{0x00, 0x00}));

    const auto writerDescriptors = device->Descriptors(writer);
    ASSERT_TRUE(writerDescriptors) << writerDescriptors.error;
    // A characteristic that only writes has no descriptors, and the list comes back empty rather
    // than failing.
    EXPECT_THAT(*writerDescriptors.value, IsEmpty());
}

TEST_F(BluezBluetoothLeTest, WriteReachesTheMouseAsExactlyTheReport) {
    auto profile = std::make_unique<ProfileRecord>();
    // Defaults first, so that only dpiStage differs and the report is built from a complete
    // profile.
    ApplyDefaults(*profile);
    profile->dpiStage = 4;
    const Report report = BuildDpiReport(*profile);
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);

    const GattStatus written = device->WriteValue(CharacteristicOf(*device, 0xFEE3), report);

    ASSERT_TRUE(written) << written.error;
    // Exactly one write equal to the report: the stack neither split nor padded it.
    EXPECT_THAT(bluez_.Activity().writes, ElementsAre(report));
    // WithMouse gives access to the simulated mouse, whose decoded settings must match what the
    // profile says.
    bluez_.WithMouse([&profile](sim::VirtualMouse& mouse) {
        EXPECT_EQ(mouse.Settings().dpi, sim::SettingsOfProfile(*profile).dpi);
    });
}

TEST_F(BluezBluetoothLeTest, NotificationsReachTheHandlerAfterTheDeviceIsClosed) {
    ReceivedValues received;
    auto device = OpenMouse();
    ASSERT_NE(device, nullptr);
    const auto registration = Subscribe(*device, received);
    ASSERT_NE(registration, nullptr);
    // One session was started by Subscribe on BlueZ's side.
    EXPECT_EQ(bluez_.Activity().startNotifyCount, 1);
    // Closing the device leaves the registration, which holds the session, alive.
    device.reset();

    // A stage change makes the simulated mouse notify by itself; its value, 86 10 03 00, is
    // expected first.
    bluez_.WithMouse([](sim::VirtualMouse& mouse) { mouse.SelectDpiStage(3); });
    // An empty value is delivered as empty Bytes, not dropped.
    bluez_.Notify({});
    bluez_.Notify({0x86});

    // Three values in order: the mouse's own, then the two sent by Notify.
    EXPECT_THAT(received.WaitFor(3), ElementsAre(Bytes{0x86, 0x10, 0x03, 0x00}, Bytes{}, Bytes{0x86}));
}

TEST_F(BluezBluetoothLeTest, UnregisterStopsNotificationsAndHandlerCalls) {
    ReceivedValues first;
    ReceivedValues second;
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);
    const auto ended = Subscribe(*device, first);
    ASSERT_NE(ended, nullptr);

    // Ending the only registration stops BlueZ's session.
    const GattStatus unregistered = ended->Unregister();

    ASSERT_TRUE(unregistered) << unregistered.error;
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 1);
    EXPECT_FALSE(bluez_.Activity().notifying);
    // A second Unregister reports failure, since the registration already ended.
    EXPECT_FALSE(ended->Unregister());
    // A later subscription's notification shows that the first handler is no longer called.
    auto later = Subscribe(*device, second);
    ASSERT_NE(later, nullptr);
    bluez_.Notify({0x01});
    EXPECT_THAT(second.WaitFor(1), ElementsAre(Bytes{0x01}));
    // A handler no longer registered stays uncalled even after a later value was delivered.
    EXPECT_THAT(first.Values(), IsEmpty());
    // Dropping a registration ends it too.
    later.reset();
    // The registration's destructor ends the session like Unregister does.
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 2);
}

// BlueZ has one notify session per connection and characteristic, which the registrations share.
TEST_F(BluezBluetoothLeTest, RegistrationsShareTheNotifySessionUntilTheLastEnds) {
    ReceivedValues first;
    ReceivedValues second;
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);
    auto earlier = Subscribe(*device, first);
    auto later = Subscribe(*device, second);
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    // Subscribe enabled notifications twice, yet BlueZ saw a single StartNotify.
    EXPECT_EQ(bluez_.Activity().startNotifyCount, 1);

    ASSERT_TRUE(earlier->Unregister());
    // One registration still uses the session, so BlueZ is not told to stop.
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 0);
    bluez_.Notify({0x01});
    EXPECT_THAT(second.WaitFor(1), ElementsAre(Bytes{0x01})) << "the later registration still receives";

    ASSERT_TRUE(later->Unregister());
    // Only the last Unregister stops the session.
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 1);
    EXPECT_FALSE(bluez_.Activity().notifying);
}

// A device that notifies its state the moment the session starts: the value is not lost.
TEST_F(BluezBluetoothLeTest, AValueNotifiedAsTheSessionStartsIsReceived) {
    const Bytes battery{0x86, 0x40, 0x01, 0x3A};
    // valueOnStart makes the device notify battery as soon as a session starts.
    bluez_.AddDevice({.address = "C1:C2:C3:C4:C5:C6", .valueOnStart = battery});
    ReceivedValues received;
    const auto device =
        OpenMouse("/org/bluez/hci0/dev_C1_C2_C3_C4_C5_C6/service0010#VID&02045E_PID&0086_REV&0100_C1C2C3C4C5C6");
    ASSERT_NE(device, nullptr);

    const auto registration = Subscribe(*device, received);

    ASSERT_NE(registration, nullptr);
    // The value sent at the session's start reached the handler.
    EXPECT_THAT(received.WaitFor(1), ElementsAre(battery));
}

TEST_F(BluezBluetoothLeTest, ARefusedNotifySessionLeavesNoRegistration) {
    ReceivedValues received;
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);

    // The writer has no notify property, so BlueZ refuses to start a session for it.
    const auto registration = device->RegisterValueChanged(CharacteristicOf(*device, 0xFEE3), RecordInto(received));

    EXPECT_FALSE(registration);
    EXPECT_THAT(registration.error, HasSubstr("org.bluez.Error.NotSupported"));
    // No session started, so none is stopped, and no registration is returned.
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 0);
}

// The bonded mouse keeps its attributes while away; a session started then delivers once it is back.
TEST_F(BluezBluetoothLeTest, ASessionStartedWhileDisconnectedDeliversAfterTheReconnection) {
    ReceivedValues received;
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);
    // The mouse stays bonded, so its GATT objects stay while disconnected.
    bluez_.Disconnect();

    // Subscribing succeeds on a disconnected mouse.
    const auto registration = Subscribe(*device, received);
    ASSERT_NE(registration, nullptr);
    bluez_.Connect();
    bluez_.Notify({0x02});

    // The mouse also tells its battery level on reconnection.
    EXPECT_THAT(received.WaitFor(2), Contains(Bytes{0x02}));
}

TEST_F(BluezBluetoothLeTest, NotificationsAreOnlyTurnedOnThroughTheClientConfiguration) {
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);
    // Built by hand: a user description descriptor at 0x15 under the notifier.
    const GattDescriptor userDescription{kServiceHandle, 0x13, GattUuid{false, 0x2901}, 0x15};

    EXPECT_FALSE(device->EnableNotifications(userDescription));
    // No session was started for a descriptor other than the client configuration.
    EXPECT_EQ(bluez_.Activity().startNotifyCount, 0);
}

// BlueZ answers only once the watch has been asked for: the mouse it reports can only come from
// an answer given after WatchDeviceInterfaces returned, so the call did not wait for BlueZ.
TEST_F(BluezBluetoothLeTest, WatchingWaitsForNoAnswerAndReportsTheMouseOnceBluezAnswers) {
    // While BlueZ does not answer, a call that waited for it would not return.
    bluez_.StopAnswering();
    stack_->WatchDeviceInterfaces(
        [this](DeviceInterfaceEvent event, const std::string& name) { deviceEvents_.Add({event, name}); });
    // Nothing was reported before BlueZ answered.
    EXPECT_THAT(deviceEvents_.Values(), IsEmpty());
    bluez_.ResumeAnswering();

    EXPECT_THAT(deviceEvents_.WaitFor(1),
                ElementsAre(Pair(DeviceInterfaceEvent::Arrival, kMouseDevice + "#" + kMouseIdentity)));
}

TEST_F(BluezBluetoothLeTest, ArrivalAndRemovalFollowTheMouse) {
    stack_->WatchDeviceInterfaces(
        [this](DeviceInterfaceEvent event, const std::string& name) { deviceEvents_.Add({event, name}); });
    const std::string mouse = kMouseDevice + "#" + kMouseIdentity;
    ASSERT_THAT(deviceEvents_.WaitFor(1), ElementsAre(Pair(DeviceInterfaceEvent::Arrival, mouse)))
        << "the mouse BlueZ lists linked";

    // Disconnect and Connect report a removal and an arrival; removing the device reports a
    // removal, and adding C1 reports an arrival.
    bluez_.Disconnect();
    bluez_.Connect();
    bluez_.RemoveDevice();
    bluez_.AddDevice({.address = "C1:C2:C3:C4:C5:C6"});

    // Five events including the initial arrival, in the order the changes were made.
    EXPECT_THAT(deviceEvents_.WaitFor(5),
                ElementsAre(Pair(DeviceInterfaceEvent::Arrival, mouse), Pair(DeviceInterfaceEvent::Removal, mouse),
                            Pair(DeviceInterfaceEvent::Arrival, mouse), Pair(DeviceInterfaceEvent::Removal, mouse),
                            Pair(DeviceInterfaceEvent::Arrival,
                                 "/org/bluez/hci0/dev_C1_C2_C3_C4_C5_C6#VID&02045E_PID&0086_REV&0100_C1C2C3C4C5C6")));
}

// On a first connection BlueZ resolves the services before it reads the Modalias: the arrival
// waits for the identifiers and is reported once.
TEST_F(BluezBluetoothLeTest, ArrivalWaitsForTheIdentifiersThatFollowTheServices) {
    stack_->WatchDeviceInterfaces(
        [this](DeviceInterfaceEvent event, const std::string& name) { deviceEvents_.Add({event, name}); });
    const std::string mouse = kMouseDevice + "#" + kMouseIdentity;
    ASSERT_THAT(deviceEvents_.WaitFor(1), ElementsAre(Pair(DeviceInterfaceEvent::Arrival, mouse)));
    // Connected later, the C1 device gets its Modalias only after its services resolve.
    bluez_.AddDevice({.address = "C1:C2:C3:C4:C5:C6", .connected = false, .modaliasAfterServices = true});
    EXPECT_THAT(stack_->GattServiceInterfaces(), ElementsAre(kMouseInterface)) << "no GATT objects before it connects";

    bluez_.Connect("C1:C2:C3:C4:C5:C6");
    // Disconnect with no address disconnects the default mouse, giving the removal last.
    bluez_.Disconnect();

    // C1 arrives once, with its full identity, rather than once with an address-only identity and
    // again later.
    EXPECT_THAT(deviceEvents_.WaitFor(3),
                ElementsAre(Pair(DeviceInterfaceEvent::Arrival, mouse),
                            Pair(DeviceInterfaceEvent::Arrival,
                                 "/org/bluez/hci0/dev_C1_C2_C3_C4_C5_C6#VID&02045E_PID&0086_REV&0100_C1C2C3C4C5C6"),
                            Pair(DeviceInterfaceEvent::Removal, mouse)));
}

TEST_F(BluezBluetoothLeTest, CallsOnADisconnectedMouseFailWithTheReason) {
    ReceivedValues received;
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);
    const GattCharacteristic writer = CharacteristicOf(*device, 0xFEE3);
    const auto registration = Subscribe(*device, received);
    ASSERT_NE(registration, nullptr);

    bluez_.Disconnect();

    // The bonded mouse's objects remain, so the write reaches BlueZ, which answers Failed with
    // "Not connected".
    const GattStatus written = device->WriteValue(writer, Bytes{0x0C, 0x0A});
    EXPECT_FALSE(written);
    EXPECT_THAT(written.error, HasSubstr("org.bluez.Error.Failed"));
    EXPECT_THAT(written.error, HasSubstr("Not connected"));
    // Unregister still succeeds and stops the session after the disconnection.
    EXPECT_TRUE(registration->Unregister());
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 1);
    // The attributes of the bonded mouse stay listed; its device node tells it is away.
    EXPECT_THAT(stack_->GattServiceInterfaces(), ElementsAre(kMouseInterface));
    EXPECT_EQ(stack_->BluetoothDevices().at(0).status, BluetoothDeviceNode::kDisconnected);
}

TEST_F(BluezBluetoothLeTest, AttributesVanishingUnderAnOpenedServiceGiveTheReason) {
    const std::string interfacePath =
        "/org/bluez/hci0/dev_C1_C2_C3_C4_C5_C6/service0010#VID&02045E_PID&0086_REV&0100_C1C2C3C4C5C6";
    // Not bonded, so BlueZ removes the device's objects when it disconnects.
    bluez_.AddDevice({.address = "C1:C2:C3:C4:C5:C6", .bonded = false});
    const auto device = OpenMouse(interfacePath);
    ASSERT_NE(device, nullptr);
    const GattCharacteristic writer = CharacteristicOf(*device, 0xFEE3);

    bluez_.Disconnect("C1:C2:C3:C4:C5:C6");

    const GattStatus written = device->WriteValue(writer, Bytes{0x0C, 0x0A});
    EXPECT_FALSE(written);
    // The characteristic's object is gone, so BlueZ answers with UnknownObject.
    EXPECT_THAT(written.error, HasSubstr("UnknownObject"));
    EXPECT_FALSE(device->Services());
    // The interface is no longer listed, so it cannot be opened again.
    EXPECT_FALSE(stack_->Open(interfacePath));
    EXPECT_THAT(stack_->GattServiceInterfaces(), ElementsAre(kMouseInterface));
}

TEST_F(BluezBluetoothLeTest, SeveralThreadsShareTheStack) {
    const auto device = OpenMouse();
    ASSERT_NE(device, nullptr);
    const GattCharacteristic writer = CharacteristicOf(*device, 0xFEE3);
    ReceivedValues received;
    const auto registration = Subscribe(*device, received);
    constexpr int kRounds = 20;

    // Lists interfaces on a second thread while this thread writes and triggers notifications
    // through the same stack.
    std::thread lister([this] {
        for (int round = 0; round < kRounds; ++round) {
            EXPECT_THAT(stack_->GattServiceInterfaces(), ElementsAre(kMouseInterface));
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_TRUE(device->WriteValue(writer, Bytes{static_cast<std::uint8_t>(round)}));
        bluez_.Notify({static_cast<std::uint8_t>(round)});
    }
    lister.join();

    // Every write from the main thread reached the mouse, none lost to the concurrent listing.
    EXPECT_EQ(bluez_.Activity().writes.size(), static_cast<std::size_t>(kRounds));
    // Each Notify reached the handler once.
    EXPECT_EQ(received.WaitFor(kRounds).size(), static_cast<std::size_t>(kRounds));
}

// BlueZ stopping takes its objects and sessions along without a signal; started again, it lists
// its devices afresh.
TEST(BluezRestartTest, TheMouseGoesWithBluezAndComesBackWithIt) {
    const test::PrivateSystemBus bus;
    // An optional, so BlueZ can be destroyed and rebuilt on the same bus while the stack lives on.
    std::optional<sim::MockBluez> bluez(std::in_place, bus.Address());
    Received<DeviceEvent> deviceEvents;
    // Declared after bluez, so the stack is destroyed before the mock.
    const std::unique_ptr<BluetoothLe> stack = ConnectSystemBluetooth();
    stack->WatchDeviceInterfaces(
        [&deviceEvents](DeviceInterfaceEvent event, const std::string& name) { deviceEvents.Add({event, name}); });
    auto opened = stack->Open(kMouseInterface);
    ASSERT_TRUE(opened) << opened.error;
    GattDevice& device = **opened.value;
    const auto characteristics = device.Characteristics({{}, kServiceHandle});
    ASSERT_TRUE(characteristics && characteristics.value->size() == 2) << characteristics.error;
    const GattCharacteristic notifier = characteristics.value->at(1);
    ReceivedValues received;
    // Registered without enabling notifications first; RegisterValueChanged starts the session
    // itself.
    auto before = device.RegisterValueChanged(notifier, RecordInto(received));
    ASSERT_TRUE(before) << before.error;

    const std::string mouse = kMouseDevice + "#" + kMouseIdentity;
    ASSERT_THAT(deviceEvents.WaitFor(1), ElementsAre(Pair(DeviceInterfaceEvent::Arrival, mouse)));

    // Destroying the mock takes the mouse away, reported as a removal.
    bluez.reset();
    EXPECT_THAT(deviceEvents.WaitFor(2), ElementsAre(Pair(DeviceInterfaceEvent::Arrival, mouse),
                                                     Pair(DeviceInterfaceEvent::Removal, mouse)));
    // A new BlueZ on the same bus lists the mouse again, reported as an arrival.
    bluez.emplace(bus.Address());
    EXPECT_THAT(deviceEvents.WaitFor(3), ElementsAre(Pair(DeviceInterfaceEvent::Arrival, mouse),
                                                     Pair(DeviceInterfaceEvent::Removal, mouse),
                                                     Pair(DeviceInterfaceEvent::Arrival, mouse)));

    // Ending a registration whose session went with the old BlueZ still succeeds.
    EXPECT_TRUE((*before.value)->Unregister()) << "its session ended with the old BlueZ";
    auto after = device.RegisterValueChanged(notifier, RecordInto(received));
    ASSERT_TRUE(after) << after.error;
    // The new mock counts from zero: one start for the new registration, and no stop from ending
    // the old one.
    EXPECT_EQ(bluez->Activity().startNotifyCount, 1) << "a new session is started";
    EXPECT_EQ(bluez->Activity().stopNotifyCount, 0);
    bluez->Notify({0x03});
    EXPECT_THAT(received.WaitFor(1), ElementsAre(Bytes{0x03}));
}

// Without BlueZ every list is empty and every operation fails with a reason, without throwing.
void ExpectNothingThere(BluetoothLe& stack) {
    EXPECT_THAT(stack.GattServiceInterfaces(), IsEmpty());
    EXPECT_THAT(stack.BluetoothDevices(), IsEmpty());
    // nullopt tells that the adapter state is unknown, as distinct from false.
    EXPECT_EQ(stack.AdapterPowered(), std::nullopt);
    const auto opened = stack.Open(kMouseInterface);
    EXPECT_FALSE(opened);
    // A failed Open always carries a non-empty reason.
    EXPECT_FALSE(opened.error.empty());
    // Only required to return; no handler call is checked, so an empty lambda suffices.
    stack.WatchDeviceInterfaces([](DeviceInterfaceEvent /*event*/, const std::string& /*name*/) {});
}

TEST(BluezWithoutServiceTest, NoSystemBusMeansNothingThere) {
    // Points the system bus address at a path that does not exist, so connecting to the bus fails.
    const test::ScopedEnvironmentVariable nowhere("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvex/bus");
    ExpectNothingThere(*ConnectSystemBluetooth());
}

TEST(BluezWithoutServiceTest, BusWithoutBluezMeansNothingThere) {
    // A reachable bus on which nothing answers for BlueZ.
    const test::PrivateSystemBus bus;
    ExpectNothingThere(*ConnectSystemBluetooth());
}

}  // namespace
}  // namespace orvex::platform
