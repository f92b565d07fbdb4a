/*
 * Tests GattChannel against a fake Bluetooth LE stack. They cover which GATT interfaces match by
 * vendor and product pattern and by recorded device address, how a write finds a writable report
 * characteristic and falls through to the next interface when one fails, and how Subscribe enables
 * status descriptors and registers for value changes. They also cover how notified values become
 * StatusMessages, how Unsubscribe ends the registration, and whether a concurrent write sees a
 * whole address list. Each Rig installs the process-wide trace sink and removes it when destroyed,
 * so only one Rig lives at a time. Addresses are recorded by Subscribe, so a write before the
 * first subscription matches nothing.
 */
#include "device/transport/GattChannel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeBluetoothLe.h"
#include "platform/Trace.h"

namespace orvex {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using test::FakeBluetoothLe;
using test::GattOperation;
using Bytes = std::vector<std::uint8_t>;

// Both addresses are twelve hex digits. MouseInterface builds an interface path from one of them,
// and Present connects only kMouse unless a test passes its own device list.
const std::string kMouse = "e0d4e8a1b2c3";
const std::string kStranger = "a1b2c3d4e5f6";
// A write passes this value through unchanged, so tests compare it byte for byte with what the
// fake stack recorded.
const Bytes kReport{0x05, 0x01, 0x02, 0x03};

// Builds names out of multi-byte characters. For example, Repeat of a two-byte sequence 200 times
// gives 400 bytes; zero times gives an empty string.
std::string Repeat(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// A channel on a fake stack, with the mouse's patterns set and the traces kept.
struct Rig {
    // The sink lambda captures this, so a Rig must stay where it was built. The constructor sets
    // the mouse patterns; a test that needs other patterns calls SetPatterns again afterwards.
    Rig() {
        platform::SetTraceSink([this](std::string_view line) { traces.emplace_back(line); });
        channel.SetPatterns(GattChannel::kMouseVidPattern, GattChannel::kMousePidPattern);
    }
    // Resetting the sink keeps the global trace hook from calling into a destroyed Rig.
    ~Rig() { platform::SetTraceSink(nullptr); }
    // Copying is deleted because both the trace sink and the channel callback hold this.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Adds the interfaces and connects the devices (the mouse by default).
    void Present(const std::vector<test::FakeGattInterface>& interfaces,
                 std::vector<platform::BluetoothDeviceNode> devices = {test::ConnectedDevice(kMouse)}) {
        // Interfaces are added before devices are set; Subscribe reads both when it records
        // addresses and registers.
        for (const test::FakeGattInterface& gattInterface : interfaces) {
            stack.AddInterface(gattInterface);
        }
        stack.SetDevices(std::move(devices));
    }
    // The mouse's vendor interface, present and subscribed to; the traces start after it.
    test::FakeGattInterface SubscribedMouse() {
        const test::FakeGattInterface mouse = test::MouseInterface(kMouse);
        Present({mouse});
        channel.Subscribe();
        // Clearing after Subscribe leaves only the traces of what the test does next.
        traces.clear();
        return mouse;
    }
    // Paths come in write order, so comparisons also check the order in which interfaces were
    // tried.
    [[nodiscard]] std::vector<std::string> WrittenPaths() const {
        std::vector<std::string> paths;
        for (const FakeBluetoothLe::Write& write : stack.Writes()) {
            paths.push_back(write.path);
        }
        return paths;
    }
    [[nodiscard]] std::vector<std::string> RegisteredPaths() const {
        std::vector<std::string> paths;
        for (const FakeBluetoothLe::Registration& registration : stack.Registrations()) {
            paths.push_back(registration.path);
        }
        return paths;
    }

    // Members are built in declaration order. The stack, traces and statuses come before channel,
    // which takes a reference to the stack and pushes into statuses; the channel is destroyed
    // first.
    FakeBluetoothLe stack;
    std::vector<std::string> traces;
    std::vector<StatusMessage> statuses;
    GattChannel channel{stack, [this](const StatusMessage& message) { statuses.push_back(message); }};
};

// Without a subscription no address is recorded, so the write fails before any interface is
// opened. After Subscribe the same write reaches the mouse's path with handle 0x12.
TEST(GattChannelTest, WriteBeforeTheFirstSubscriptionFindsNoAddress) {
    Rig rig;
    const test::FakeGattInterface mouse = test::MouseInterface(kMouse);
    rig.Present({mouse});

    EXPECT_FALSE(rig.channel.WriteReport(kReport));
    EXPECT_THAT(rig.stack.Opened(), IsEmpty());

    rig.channel.Subscribe();
    EXPECT_TRUE(rig.channel.WriteReport(kReport));
    // The value is the report itself, with nothing in front.
    EXPECT_THAT(rig.stack.Writes(), ElementsAre(FakeBluetoothLe::Write{mouse.path, 0x12, kReport}));
}

// Each case leaves at least one pattern empty. Subscribe then records no interface, which is
// traced as "iIdnex = 0", and the write fails without opening anything.
TEST(GattChannelTest, AnEmptyPatternDisablesWritesAndSubscriptions) {
    const struct {
        std::string_view vid;
        std::string_view pid;
    } cases[] = {{"", ""}, {GattChannel::kMouseVidPattern, ""}, {"", GattChannel::kMousePidPattern}};
    for (const auto& patterns : cases) {
        SCOPED_TRACE(std::string(patterns.vid) + "/" + std::string(patterns.pid));
        Rig rig;
        rig.Present({test::MouseInterface(kMouse)});
        // This replaces the patterns set by the Rig constructor.
        rig.channel.SetPatterns(patterns.vid, patterns.pid);

        rig.channel.Subscribe();
        EXPECT_FALSE(rig.channel.WriteReport(kReport));

        EXPECT_THAT(rig.stack.Opened(), IsEmpty());
        EXPECT_THAT(rig.traces, ElementsAre("iIdnex = 0"));
    }
}

// The address stays recorded from SubscribedMouse, but with the patterns cleared no write is made.
TEST(GattChannelTest, ClearedPatternsStopWritesToAKnownMouse) {
    Rig rig;
    rig.SubscribedMouse();
    rig.channel.ClearPatterns();

    EXPECT_FALSE(rig.channel.WriteReport(kReport));
    EXPECT_THAT(rig.stack.Writes(), IsEmpty());
}

// The upper case case shows matching ignores case. The path must hold this vendor, this product
// and a recorded address; "no product" drops the pid field entirely.
TEST(GattChannelTest, AnInterfaceMustHoldVendorProductAndARecordedAddress) {
    const struct {
        const char* name;
        std::string path;
        bool matches;
    } cases[] = {
        {"lower case", "/gatt/dev_vid&02045e_pid&0086_" + kMouse + "/service_fee0", true},
        {"upper case", "/GATT/DEV_VID&02045E_PID&0086_E0D4E8A1B2C3/SERVICE_FEE0", true},
        {"another device", "/gatt/dev_vid&02045e_pid&0086_" + kStranger + "/service_fee0", false},
        {"another vendor", "/gatt/dev_vid&02045f_pid&0086_" + kMouse + "/service_fee0", false},
        {"another product", "/gatt/dev_vid&02045e_pid&0087_" + kMouse + "/service_fee0", false},
        {"no product", "/gatt/dev_vid&02045e_" + kMouse + "/service_fee0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        test::FakeGattInterface gattInterface = test::MouseInterface(kMouse);
        gattInterface.path = c.path;
        rig.Present({gattInterface});
        rig.channel.Subscribe();

        EXPECT_EQ(rig.channel.WriteReport(kReport), c.matches);
        EXPECT_EQ(rig.WrittenPaths(), c.matches ? std::vector<std::string>{c.path} : std::vector<std::string>{});
    }
}

// A device is recorded only if it is connected and has a friendly name and a first hardware
// identifier, each shorter than 260 UTF-16 units. Length is counted in UTF-16 units, not bytes:
// 400 bytes of two-byte characters pass as 200 units.
TEST(GattChannelTest, OnlyConnectedReadableDevicesAreRecorded) {
    const std::string mouseId = "LEDEV_" + kMouse;
    // A first hardware identifier of the mouse that is units UTF-16 units long.
    const auto mouseIdOfLength = [&](std::size_t units) { return mouseId + "_" + std::string(units - 19, 'x'); };
    // 130 of these give 260 UTF-16 units and are rejected, just like 260 ASCII characters.
    const std::string pointer = "\xF0\x9F\x96\xB1";  // U+1F5B1: one character, two UTF-16 units

    using platform::BluetoothDeviceNode;
    const struct {
        const char* name;
        BluetoothDeviceNode device;
        bool recorded;
    } cases[] = {
        {"connected", {0, "Mouse", {mouseId}}, true},
        {"other status flags", {0x0180200A, "Mouse", {mouseId}}, true},
        {"disconnected", {BluetoothDeviceNode::kDisconnected, "Mouse", {mouseId}}, false},
        {"disconnected among flags", {BluetoothDeviceNode::kDisconnected | 0x0180200A, "Mouse", {mouseId}}, false},
        {"no friendly name", {0, std::nullopt, {mouseId}}, false},
        {"empty friendly name", {0, "", {mouseId}}, true},
        {"no hardware id", {0, "Mouse", {}}, false},
        {"address in upper case", {0, "Mouse", {"LEDEV_E0D4E8A1B2C3"}}, true},
        {"field after the address", {0, "Mouse", {mouseId + "_REV0001"}}, true},
        {"name of 259 units", {0, std::string(259, 'n'), {mouseId}}, true},
        {"name of 260 units", {0, std::string(260, 'n'), {mouseId}}, false},
        {"name of 400 bytes, 200 units", {0, Repeat("\xC3\xA9", 200), {mouseId}}, true},
        {"name of 130 characters, 260 units", {0, Repeat(pointer, 130), {mouseId}}, false},
        {"hardware id of 259 units", {0, "Mouse", {mouseIdOfLength(259)}}, true},
        {"hardware id of 260 units", {0, "Mouse", {mouseIdOfLength(260)}}, false},
        {"long second hardware id", {0, "Mouse", {mouseId, std::string(300, 'x')}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Present({test::MouseInterface(kMouse)}, {c.device});
        rig.channel.Subscribe();

        EXPECT_EQ(rig.channel.WriteReport(kReport), c.recorded);
    }
}

// The "LEDEV" identifier yields an empty recorded address, which matches the stranger interface of
// the mouse's vendor and product. noProduct lacks the pid field, so it is never even opened.
TEST(GattChannelTest, AnEmptyAddressMatchesEveryInterfaceOfTheVendorAndProduct) {
    Rig rig;
    const test::FakeGattInterface noProduct{.path = "/gatt/dev_vid&02045e_" + kStranger + "/service_fee0",
                                            .services = {},
                                            .characteristics = {},
                                            .descriptors = {},
                                            .failing = {}};
    const test::FakeGattInterface stranger = test::MouseInterface(kStranger);
    // A device whose first hardware identifier has no "_" leaves an empty address.
    rig.Present({noProduct, stranger}, {{0, "Keyboard", {"LEDEV"}}});
    rig.channel.Subscribe();

    EXPECT_TRUE(rig.channel.WriteReport(kReport));
    EXPECT_THAT(rig.stack.Opened(), Not(Contains(noProduct.path)));
    EXPECT_THAT(rig.WrittenPaths(), ElementsAre(stranger.path));
}

// The mouse is connected after devicesBefore other devices. It is recorded only if fewer than
// BleAddressList::kCapacity devices come before it.
TEST(GattChannelTest, DevicesBeyondTheHundredthAreNotRecorded) {
    for (const std::size_t devicesBefore : {std::size_t{99}, std::size_t{100}}) {
        SCOPED_TRACE(devicesBefore);
        Rig rig;
        std::vector<platform::BluetoothDeviceNode> devices;
        for (std::size_t i = 0; i < devicesBefore; ++i) {
            const std::string index = std::to_string(i);
            // Zero-pads the index after a "d" to make twelve distinct characters; for example i =
            // 7 gives "d00000000007", which never equals kMouse.
            devices.push_back(test::ConnectedDevice("d" + std::string(11 - index.size(), '0') + index));
        }
        devices.push_back(test::ConnectedDevice(kMouse));
        rig.Present({test::MouseInterface(kMouse)}, devices);
        rig.channel.Subscribe();

        EXPECT_EQ(rig.channel.WriteReport(kReport), devicesBefore < BleAddressList::kCapacity);
    }
}

// The report characteristic is FEE3, given either as a 16-bit UUID or as a 128-bit UUID whose
// leading bits are zero, and it must be writable. LongUuid(0x1234FEE3) and FEE4 are not taken.
TEST(GattChannelTest, WritesGoToAWritableReportCharacteristicInEitherUuidForm) {
    const struct {
        const char* name;
        platform::GattUuid uuid;
        bool writable;
        bool written;
    } cases[] = {
        {"16-bit FEE3", test::ShortUuid(0xFEE3), true, true},
        {"128-bit FEE3", test::LongUuid(0x0000FEE3), true, true},
        {"FEE3 not writable", test::ShortUuid(0xFEE3), false, false},
        {"128-bit with other leading bits", test::LongUuid(0x1234FEE3), true, false},
        {"FEE4", test::ShortUuid(0xFEE4), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        test::FakeGattInterface mouse = test::MouseInterface(kMouse);
        // The first characteristic of MouseInterface is the report characteristic; the other
        // characteristics are left as built.
        mouse.characteristics.front().uuid = c.uuid;
        mouse.characteristics.front().writable = c.writable;
        rig.Present({mouse});
        rig.channel.Subscribe();

        EXPECT_EQ(rig.channel.WriteReport(kReport), c.written);
        EXPECT_EQ(rig.stack.Writes().size(), c.written ? 1U : 0U);
    }
}

// Each write traces the path, a "Value Add: 0x…" line and then a fail or success line. The
// SetFailing call with false lifts the refusal, so the second write succeeds.
TEST(GattChannelTest, AWriteIsTracedWithPathBufferAndOutcome) {
    Rig rig;
    const test::FakeGattInterface mouse = rig.SubscribedMouse();
    rig.stack.SetFailing(mouse.path, GattOperation::WriteValue);

    EXPECT_FALSE(rig.channel.WriteReport(kReport));
    rig.stack.SetFailing(mouse.path, GattOperation::WriteValue, false);
    EXPECT_TRUE(rig.channel.WriteReport(kReport));

    EXPECT_THAT(rig.traces, ElementsAre(mouse.path, MatchesRegex("Value Add: 0x[0-9a-f]+"),
                                        "Write fail!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", mouse.path,
                                        MatchesRegex("Value Add: 0x[0-9a-f]+"),
                                        "Write Success!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"));
}

// Sizes up to GattChannel::kMaxReportSize go out in a single write holding the whole report. 997
// bytes is refused with no write at all.
TEST(GattChannelTest, ReportsUpTo996BytesAreWrittenWhole) {
    for (const std::size_t size : {std::size_t{131}, std::size_t{996}, std::size_t{997}}) {
        SCOPED_TRACE(size);
        Rig rig;
        rig.SubscribedMouse();
        const Bytes report(size, 0x09);

        const bool written = rig.channel.WriteReport(report);

        EXPECT_EQ(written, size <= GattChannel::kMaxReportSize);
        const auto writes = rig.stack.Writes();
        ASSERT_EQ(writes.size(), written ? 1U : 0U);
        if (written) {
            EXPECT_EQ(writes.front().value, report);
        }
    }
}

// The mouse shows two interfaces; the first one is changed by the case.
TEST(GattChannelTest, AWriteThatFailsOnOneInterfaceTriesTheNext) {
    const struct {
        const char* name;
        std::function<void(test::FakeGattInterface&)> alterFirst;
        bool secondRefusesWrites;
        bool result;
        // Services whose interfaces received a write, in order. A refused write is still recorded,
        // so "first refuses the write" lists fee0 and then fee1.
        std::vector<std::string> written;  // by service
        std::vector<std::string> traced;   // besides the write traces
    } cases[] = {
        {"first takes it", [](test::FakeGattInterface&) {}, false, true, {"fee0"}, {}},
        {"first has no report characteristic",
         [](test::FakeGattInterface& first) { first.characteristics.erase(first.characteristics.begin()); },
         false,
         true,
         {"fee1"},
         {}},
        {"first refuses the write",
         [](test::FakeGattInterface& first) { first.failing = {GattOperation::WriteValue}; },
         false,
         true,
         {"fee0", "fee1"},
         {}},
        {"first does not open", [](test::FakeGattInterface& first) { first.failing = {GattOperation::Open}; },
         false, true, {"fee1"}, {}},
        {"first has no services", [](test::FakeGattInterface& first) { first.services.clear(); }, false, true,
         {"fee1"}, {}},
        {"first's services fail", [](test::FakeGattInterface& first) { first.failing = {GattOperation::Services}; },
         false, true, {"fee1"}, {"BluetoothGATTGetServices - Buffer Size operation refused"}},
        {"first's characteristics fail",
         [](test::FakeGattInterface& first) { first.failing = {GattOperation::Characteristics}; },
         false,
         true,
         {"fee1"},
         {"BluetoothGATTGetCharacteristics - Actual Data operation refused"}},
        {"both refuse",
         [](test::FakeGattInterface& first) { first.failing = {GattOperation::WriteValue}; },
         true,
         false,
         {"fee0", "fee1"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The second argument picks the service, so the two interfaces differ only in the service
        // part of the path.
        test::FakeGattInterface first = test::MouseInterface(kMouse, "fee0");
        c.alterFirst(first);
        test::FakeGattInterface second = test::MouseInterface(kMouse, "fee1");
        if (c.secondRefusesWrites) {
            second.failing = {GattOperation::WriteValue};
        }
        rig.Present({first, second});
        rig.channel.Subscribe();
        // Subscribe's own traces are dropped so that the query-failure traces below come from the
        // write.
        rig.traces.clear();

        EXPECT_EQ(rig.channel.WriteReport(kReport), c.result);

        std::vector<std::string> expectedPaths;
        for (const std::string& service : c.written) {
            // Expected paths are rebuilt through MouseInterface, relying on it producing the same
            // path for the same service.
            expectedPaths.push_back(test::MouseInterface(kMouse, service).path);
        }
        EXPECT_EQ(rig.WrittenPaths(), expectedPaths);
        for (const std::string& trace : c.traced) {
            EXPECT_THAT(rig.traces, Contains(trace));
        }
    }
}

// Registration's third field is true only for the registration still held; here the only one is
// held. The descriptor enabled is 0x16, and the registration is on characteristic 0x15.
TEST(GattChannelTest, SubscribeEnablesTheStatusDescriptorsAndRegisters) {
    Rig rig;
    const test::FakeGattInterface mouse = test::MouseInterface(kMouse);
    rig.Present({mouse});

    rig.channel.Subscribe();

    EXPECT_THAT(rig.stack.Enabled(), ElementsAre(FakeBluetoothLe::EnabledDescriptor{mouse.path, 0x16}));
    EXPECT_THAT(rig.stack.Registrations(), ElementsAre(FakeBluetoothLe::Registration{mouse.path, 0x15, true}));
    EXPECT_THAT(rig.traces, ElementsAre(mouse.path, "setting notification for service handle 10",
                                        "Setting Notification for ServiceHandle 16", "iIdnex = 1"));
}

// Only descriptors of a notifiable status characteristic with handles below 0xFF are enabled: 0x16
// and 0xFE pass, while 0xFF and 0x120 do not. Both 0x2902 and 0x2901 descriptors are enabled, so
// the descriptor UUID is not checked.
TEST(GattChannelTest, OnlyDescriptorsBelowHandle255OfANotifiableStatusCharacteristicAreEnabled) {
    Rig rig;
    test::FakeGattInterface mouse = test::MouseInterface(kMouse);
    mouse.descriptors = {{0x10, 0x15, test::ShortUuid(0x2902), 0x16},
                         {0x10, 0x15, test::ShortUuid(0x2901), 0xFE},
                         {0x10, 0x15, test::ShortUuid(0x2903), 0xFF},
                         {0x10, 0x15, test::ShortUuid(0x2904), 0x120},
                         {0x10, 0x12, test::ShortUuid(0x2902), 0x13}};  // of the report characteristic
    // A second status characteristic that does not notify.
    mouse.characteristics.push_back({0x10, test::ShortUuid(0xFEE4), 0x30, false, false});
    // This descriptor belongs to the non-notifying FEE4 characteristic at 0x30, so it is skipped.
    mouse.descriptors.push_back({0x10, 0x30, test::ShortUuid(0x2902), 0x31});
    rig.Present({mouse});

    rig.channel.Subscribe();

    EXPECT_THAT(rig.stack.Enabled(), ElementsAre(FakeBluetoothLe::EnabledDescriptor{mouse.path, 0x16},
                                                 FakeBluetoothLe::EnabledDescriptor{mouse.path, 0xFE}));
    EXPECT_THAT(rig.RegisteredPaths(), ElementsAre(mouse.path));
}

// The stranger's interface is not matched. Both mouse interfaces register in order, and the first
// registration is no longer held once the second is made.
TEST(GattChannelTest, SubscribeRegistersOnEveryMatchingInterfaceAndKeepsTheLast) {
    Rig rig;
    const test::FakeGattInterface first = test::MouseInterface(kMouse, "fee0");
    const test::FakeGattInterface second = test::MouseInterface(kMouse, "fee1");
    rig.Present({first, test::MouseInterface(kStranger), second});

    rig.channel.Subscribe();

    EXPECT_THAT(rig.stack.Registrations(), ElementsAre(FakeBluetoothLe::Registration{first.path, 0x15, false},
                                                       FakeBluetoothLe::Registration{second.path, 0x15, true}));
    EXPECT_THAT(rig.traces, Contains("iIdnex = 3"));
}

// A failing step abandons only the first interface, and the second still registers. A refused
// EnableNotifications is the one step after which the first interface is still registered.
TEST(GattChannelTest, AFailedQueryGivesUpOnlyThatInterface) {
    const struct {
        GattOperation failing;
        const char* trace;  // nothing traced for a failed open
        bool registeredOnFirst;
    } cases[] = {
        {GattOperation::Open, nullptr, false},
        {GattOperation::Services, "BluetoothGATTGetServices - Buffer Size operation refused", false},
        {GattOperation::Characteristics, "BluetoothGATTGetCharacteristics - Actual Data operation refused", false},
        {GattOperation::Descriptors, "BluetoothGATTGetDescriptors - Actual Data operation refused", false},
        {GattOperation::ReadDescriptor, "BluetoothGATTGetDescriptorValue - Actual Data operation refused", false},
        {GattOperation::EnableNotifications, "operation refused", true},
        {GattOperation::RegisterValueChanged, "BluetoothGATTRegisterEvent - Actual Data operation refused", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failing));
        Rig rig;
        test::FakeGattInterface first = test::MouseInterface(kMouse, "fee0");
        first.failing = {c.failing};
        const test::FakeGattInterface second = test::MouseInterface(kMouse, "fee1");
        rig.Present({first, second});

        rig.channel.Subscribe();

        const std::vector<std::string> expected =
            c.registeredOnFirst ? std::vector<std::string>{first.path, second.path}
                                : std::vector<std::string>{second.path};
        EXPECT_EQ(rig.RegisteredPaths(), expected);
        if (c.trace != nullptr) {
            EXPECT_THAT(rig.traces, Contains(c.trace));
        }
    }
}

// Values shorter than four bytes give no status; an empty one traces "datasize 0". The code word
// is bytes 0 and 1 little-endian (0x86 0x40 gives 0x4086), the value is bytes 2 and 3 (0x01 0x3A
// gives 0x3A01), and later bytes are ignored.
TEST(GattChannelTest, NotifiedValuesOfFourBytesOrMoreBecomeStatusMessages) {
    const struct {
        const char* name;
        Bytes value;
        std::vector<std::string> traces;
        std::vector<std::uint16_t> codeWordAndValue;  // empty: no status
    } cases[] = {
        {"empty", {}, {"datasize 0"}, {}},
        {"short", {0x86, 0x40, 0x01}, {}, {}},
        {"battery", {0x86, 0x40, 0x01, 0x3A}, {"HR "}, {0x4086, 0x3A01}},
        {"longer", {0x86, 0x10, 0x03, 0x00, 0xFF}, {"HR "}, {0x1086, 0x0003}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.SubscribedMouse();

        // Notify returns how many registrations received the value; one means the subscription is
        // live.
        ASSERT_EQ(rig.stack.Notify(c.value), 1U);

        EXPECT_EQ(rig.traces, c.traces);
        std::vector<std::uint16_t> received;
        for (const StatusMessage& status : rig.statuses) {
            received.push_back(status.CodeWord());
            received.push_back(status.Value());
        }
        EXPECT_EQ(received, c.codeWordAndValue);
    }
}

// The second Unsubscribe finds no registration and traces nothing. Afterwards no registration
// receives values and no status is delivered.
TEST(GattChannelTest, UnsubscribeEndsTheRegistrationOnce) {
    Rig rig;
    rig.SubscribedMouse();

    rig.channel.Unsubscribe();
    rig.channel.Unsubscribe();

    EXPECT_THAT(rig.traces, ElementsAre("BluetoothGATTUnregisterEvent Success"));
    EXPECT_EQ(rig.stack.Notify(Bytes{0x86, 0x40, 0x01, 0x3A}), 0U);
    EXPECT_THAT(rig.statuses, IsEmpty());
}

// The refused unregistration traces nothing. The second call, with the refusal lifted, also traces
// nothing because the handle was already dropped.
TEST(GattChannelTest, ARefusedUnregistrationIsNotTracedAsASuccessAndTheHandleIsForgotten) {
    Rig rig;
    const test::FakeGattInterface mouse = rig.SubscribedMouse();
    rig.stack.SetFailing(mouse.path, GattOperation::Unregister);

    rig.channel.Unsubscribe();
    rig.stack.SetFailing(mouse.path, GattOperation::Unregister, false);
    rig.channel.Unsubscribe();

    EXPECT_THAT(rig.traces, IsEmpty());
}

// Subscribing again ends the first registration, whose held flag reads false. One notification
// therefore yields exactly one status.
TEST(GattChannelTest, ASecondSubscriptionEndsTheFirstSoStatusArrivesOnce) {
    Rig rig;
    const test::FakeGattInterface mouse = rig.SubscribedMouse();
    rig.channel.Subscribe();

    EXPECT_THAT(rig.stack.Registrations(), ElementsAre(FakeBluetoothLe::Registration{mouse.path, 0x15, false},
                                                       FakeBluetoothLe::Registration{mouse.path, 0x15, true}));
    rig.stack.Notify(Bytes{0x86, 0x40, 0x01, 0x3A});
    EXPECT_EQ(rig.statuses.size(), 1U);

    rig.channel.Unsubscribe();
    EXPECT_EQ(rig.stack.Notify(Bytes{0x86, 0x40, 0x01, 0x3A}), 0U);
}

// One thread keeps rebuilding the address list between two sets of devices while another keeps
// writing. Every interface refuses the write, so a write tries all the interfaces it matched:
// exactly those of the old devices or those of the new; a half-built list shows as fewer or none.
// The patterns are set again meanwhile (to the same texts), which the thread sanitizer checks.
TEST(GattChannelConcurrencyTest, AWriteSeesTheOldOrTheNewAddressListWhole) {
    // No Rig is used here, so traces from both threads are discarded instead of collected.
    platform::SetTraceSink(nullptr);
    constexpr std::size_t kDevicesPerList = 8;
    constexpr int kMinRounds = 200;
    constexpr int kMaxRounds = 100000;

    FakeBluetoothLe stack;
    // Builds addresses such as 'a' plus ten zeros plus "3", giving "a00000000003". Trimming to the
    // report characteristic and refusing writes makes a write try every matched interface and
    // record each path.
    const auto makeList = [&](char prefix, std::vector<std::string>& paths,
                              std::vector<platform::BluetoothDeviceNode>& devices) {
        for (std::size_t i = 0; i < kDevicesPerList; ++i) {
            const std::string address = prefix + std::string(10, '0') + std::to_string(i);
            test::FakeGattInterface gattInterface = test::MouseInterface(address);
            gattInterface.characteristics.resize(1);  // the report characteristic only
            gattInterface.failing = {GattOperation::WriteValue};
            stack.AddInterface(gattInterface);
            paths.push_back(gattInterface.path);
            devices.push_back(test::ConnectedDevice(address));
        }
    };
    std::vector<std::string> oldPaths;
    std::vector<std::string> newPaths;
    std::vector<platform::BluetoothDeviceNode> oldDevices;
    std::vector<platform::BluetoothDeviceNode> newDevices;
    makeList('a', oldPaths, oldDevices);
    makeList('b', newPaths, newDevices);

    GattChannel channel{stack, [](const StatusMessage&) {}};
    channel.SetPatterns(GattChannel::kMouseVidPattern, GattChannel::kMousePidPattern);
    stack.SetDevices(oldDevices);
    channel.Subscribe();

    std::atomic<bool> done{false};
    std::atomic<bool> sawOld{false};
    std::atomic<bool> sawNew{false};
    // Only the writer touches torn until join, after which the main thread reads it; the join
    // orders the two.
    std::vector<std::vector<std::string>> torn;  // the writer's until it is joined
    std::thread writer([&] {
        while (!done) {
            EXPECT_FALSE(channel.WriteReport(kReport));
            std::vector<std::string> seen;
            // TakeWrites empties the fake's write log, so each round compares only this write's
            // paths.
            for (const FakeBluetoothLe::Write& write : stack.TakeWrites()) {
                seen.push_back(write.path);
            }
            if (seen == oldPaths) {
                sawOld = true;
            } else if (seen == newPaths) {
                sawNew = true;
            } else {
                torn.push_back(seen);
            }
        }
    });
    // Runs at least kMinRounds and keeps going until both lists have been seen, up to kMaxRounds.
    // Each Subscribe rebuilds the address list from the devices just set.
    for (int round = 0; round < kMaxRounds && (round < kMinRounds || !sawOld || !sawNew); ++round) {
        stack.SetDevices(newDevices);
        channel.Subscribe();
        channel.SetPatterns(GattChannel::kMouseVidPattern, GattChannel::kMousePidPattern);
        stack.SetDevices(oldDevices);
        channel.Subscribe();
    }
    done = true;
    writer.join();

    // After the join, every write must have matched one whole list, and both lists must have been
    // seen at least once.
    EXPECT_THAT(torn, IsEmpty());
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

}  // namespace
}  // namespace orvex
