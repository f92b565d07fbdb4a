/*
 * Checks DiagnoseAbsence, which names the likeliest reason the mouse cannot be reached from two
 * sources. One is what a HID query answers for the cable and receiver ids; the other is what a
 * fake Bluetooth stack lists as devices and reports as adapter power. Each parameter row sets
 * these inputs and the expected MouseAbsence. The query lambda answers from the row and fails the
 * test if it is asked about any other vendor and product pair.
 */
#include "device/transport/MouseAbsence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FakeBluetoothLe.h"

namespace orvex {
namespace {

using platform::BluetoothDeviceNode;
using platform::HidAccess;

constexpr std::pair<std::uint16_t, std::uint16_t> kCable{0x1D57, 0x2056};
constexpr std::pair<std::uint16_t, std::uint16_t> kReceiver{0x1D57, 0xFA60};

// A Bluetooth device as the stack lists it: its address identifier first, then its product's.
BluetoothDeviceNode Device(bool connected, std::vector<std::string> hardwareIds) {
    // A connected device gets status 0, any other device gets the stack's disconnected marker.
    return {connected ? 0 : BluetoothDeviceNode::kDisconnected, "Device", std::move(hardwareIds)};
}
const BluetoothDeviceNode kMouseAway = Device(false, {"BLUEZ\\DEV_D6E2B5D2C3A1", "BLUEZ\\VID&02045E_PID&0086_REV&0100"});
const BluetoothDeviceNode kMouseHere = Device(true, {"BLUEZ\\DEV_D6E2B5D2C3A1", "BLUEZ\\VID&02045E_PID&0086_REV&0100"});
// The two mouse entries share both identifiers and differ only in being connected. The keyboard
// has another address and product id, so it must never be taken for the mouse.
const BluetoothDeviceNode kKeyboardAway = Device(false, {"BLUEZ\\DEV_C1C2C3C4C5C6", "BLUEZ\\VID&02045E_PID&0750_REV&0100"});

struct AbsenceCase {
    const char* name;
    // What the HID device lists answer for the cable and the receiver (nothing: they cannot be
    // asked).
    std::optional<HidAccess> cable;
    std::optional<HidAccess> receiver;
    std::vector<BluetoothDeviceNode> bluetoothDevices;
    // Empty means the adapter's power state cannot be read, which the rows below treat differently
    // from false.
    std::optional<bool> adapterPowered;
    MouseAbsence expected;
};

// gtest prints a failing row through this overload, so a failure shows the row's name.
void PrintTo(const AbsenceCase& row, std::ostream* out) { *out << row.name; }

class MouseAbsenceTest : public ::testing::TestWithParam<AbsenceCase> {};

TEST_P(MouseAbsenceTest, TellsTheLikeliestReason) {
    const AbsenceCase& row = GetParam();
    const HidAccessQuery hidAccess = [&row](std::uint16_t vendorId, std::uint16_t productId) {
        const std::pair asked{vendorId, productId};
        EXPECT_TRUE(asked == kCable || asked == kReceiver) << "asked for " << vendorId << ":" << productId;
        // The row is captured by reference, which stays valid for the whole DiagnoseAbsence call.
        // Any pair other than the cable falls to the receiver's answer, after the expectation
        // above has flagged it.
        return asked == kCable ? row.cable : row.receiver;
    };
    test::FakeBluetoothLe bluetooth;
    bluetooth.SetDevices(row.bluetoothDevices);
    bluetooth.SetAdapterPowered(row.adapterPowered);

    EXPECT_EQ(DiagnoseAbsence(hidAccess, &bluetooth), row.expected);
}

constexpr auto kNotListed = HidAccess::NotListed;
constexpr auto kOpens = HidAccess::Opens;
constexpr auto kRefused = HidAccess::Refused;

// Read together, the rows set a precedence. A refused cable or receiver gives DeviceLocked, even
// beside an opening receiver. An opening receiver gives ReceiverWithoutMouse before any Bluetooth
// verdict. A paired mouse that is away gives BluetoothOff only when power is known to be false.
// Identifiers match regardless of letter case.
INSTANTIATE_TEST_SUITE_P(
    Reasons, MouseAbsenceTest,
    ::testing::Values(
        AbsenceCase{"NothingPluggedInOrPaired", kNotListed, kNotListed, {}, true, MouseAbsence::NothingFound},
        AbsenceCase{"NoHidEnumeration", std::nullopt, std::nullopt, {}, std::nullopt, MouseAbsence::NothingFound},
        AbsenceCase{"ReceiverThatWillNotOpen", kNotListed, kRefused, {}, true, MouseAbsence::DeviceLocked},
        AbsenceCase{"CableThatWillNotOpen", kRefused, kNotListed, {}, true, MouseAbsence::DeviceLocked},
        // The locked device is what the user can put right at once.
        AbsenceCase{"LockedCableBesideAReceiver", kRefused, kOpens, {kMouseAway}, true, MouseAbsence::DeviceLocked},
        AbsenceCase{"ReceiverWithASilentMouse", kNotListed, kOpens, {}, true, MouseAbsence::ReceiverWithoutMouse},
        AbsenceCase{"ReceiverBesideAPairedMouse", kNotListed, kOpens, {kMouseAway}, false,
                    MouseAbsence::ReceiverWithoutMouse},
        AbsenceCase{"PairedMouseAway", kNotListed, kNotListed, {kKeyboardAway, kMouseAway}, true,
                    MouseAbsence::BluetoothNotConnected},
        AbsenceCase{"PairedMouseAwayWithoutAnAdapterToAsk", kNotListed, kNotListed, {kMouseAway}, std::nullopt,
                    MouseAbsence::BluetoothNotConnected},
        AbsenceCase{"PairedMouseWithBluetoothOff", kNotListed, kNotListed, {kMouseAway}, false,
                    MouseAbsence::BluetoothOff},
        AbsenceCase{"MouseIdentifiersInLowerCase", kNotListed, kNotListed,
                    {Device(false, {"bluez\\dev_d6e2b5d2c3a1", "bluez\\vid&02045e_pid&0086_rev&0100"})}, true,
                    MouseAbsence::BluetoothNotConnected},
        AbsenceCase{"OnlyAnotherDevicePaired", kNotListed, kNotListed, {kKeyboardAway}, false,
                    MouseAbsence::NothingFound},
        AbsenceCase{"PairedDeviceOfUnknownProduct", kNotListed, kNotListed,
                    {Device(false, {"BLUEZ\\DEV_D6E2B5D2C3A1"})}, true, MouseAbsence::NothingFound},
        // Connected, the mouse is about to be reached over Bluetooth: not a reason to wake it.
        AbsenceCase{"MouseConnectedOverBluetooth", kNotListed, kNotListed, {kMouseHere}, true,
                    MouseAbsence::NothingFound}),
    [](const ::testing::TestParamInfo<AbsenceCase>& row) { return std::string(row.param.name); });

TEST(MouseAbsence, WithoutHidOrBluetoothToAskNothingIsFound) {
    // A null query and a null stack are both accepted and give NothingFound.
    EXPECT_EQ(DiagnoseAbsence(nullptr, nullptr), MouseAbsence::NothingFound);
}

}  // namespace
}  // namespace orvex
