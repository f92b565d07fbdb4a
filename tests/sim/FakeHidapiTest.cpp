// The fake hidapi, called directly: what the driver libraries do not exercise.

#include <dlfcn.h>
#include <hidapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/SimulatedMouse.h"

namespace orvex::sim {
namespace {

// One enumerated device copied into plain values. The defaulted equality lets whole lists be
// compared at once.
struct Listed {
    std::string path;
    unsigned short vendorId;
    unsigned short productId;
    hid_bus_type bus;
    bool operator==(const Listed&) const = default;
};

// Copies every entry before freeing the list, so the results outlive it. A zero vendor or product
// matches any, as the tests below rely on.
std::vector<Listed> Enumerate(unsigned short vendorId, unsigned short productId) {
    std::vector<Listed> listed;
    hid_device_info* const list = hid_enumerate(vendorId, productId);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        listed.push_back({info->path, info->vendor_id, info->product_id, info->bus_type});
    }
    hid_free_enumeration(list);
    return listed;
}

// The listing each channel is expected to give, in the order enumeration returns them.
const Listed kWired{"orvex-sim/wired", 0x1D57, 0x2056, HID_API_BUS_USB};
const Listed kReceiver{"orvex-sim/receiver", 0x1D57, 0xFA60, HID_API_BUS_USB};
const Listed kBluetooth{"orvex-sim/ble", 0x045E, 0x0086, HID_API_BUS_BLUETOOTH};

// Each test sets the environment, then starts the virtual mouse afresh from it.
class FakeHidapi : public ::testing::Test {
protected:
    // Creates the mouse first, then restarts the library with hid_exit and hid_init, so the
    // library starts from this test's mouse.
    void Start(const char* channels) {
        mouse_.emplace(channels);
        ASSERT_EQ(hid_exit(), 0);
        ASSERT_EQ(hid_init(), 0);
    }
    void TearDown() override { mouse_.reset(); }

    std::optional<test::SimulatedMouse> mouse_;
};

TEST_F(FakeHidapi, ExportsEveryFunctionOfTheRealLibrary) {
    const char* const names[] = {
        "hid_init", "hid_exit", "hid_enumerate", "hid_free_enumeration", "hid_open", "hid_open_path", "hid_write",
        "hid_read_timeout", "hid_read", "hid_set_nonblocking", "hid_send_feature_report", "hid_get_feature_report",
        "hid_get_input_report", "hid_close", "hid_get_manufacturer_string", "hid_get_product_string",
        "hid_get_serial_number_string", "hid_get_device_info", "hid_get_indexed_string", "hid_error", "hid_version",
        "hid_version_str"};
    // ORVEX_SIM_LIB_DIR comes from the build. RTLD_NOW makes dlopen fail if any symbol the fake
    // library needs is unresolved.
    void* const library = ::dlopen(ORVEX_SIM_LIB_DIR "/libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name : names) {
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    }
    ::dlclose(library);
}

TEST_F(FakeHidapi, ListsThePluggedChannelsByVendorAndProduct) {
    Start("wired,ble");
    // Only plugged channels appear, wired before Bluetooth, and the unplugged receiver matches
    // nothing.
    EXPECT_EQ(Enumerate(0, 0), (std::vector<Listed>{kWired, kBluetooth}));
    EXPECT_EQ(Enumerate(0x045E, 0x0086), std::vector<Listed>{kBluetooth});
    EXPECT_TRUE(Enumerate(0x1D57, 0xFA60).empty());

    // Plugging and unplugging while running show up in the next enumeration, without restarting
    // the library.
    ASSERT_EQ(mouse_->Control("plug receiver"), "ok");
    ASSERT_EQ(mouse_->Control("unplug ble"), "ok");
    EXPECT_EQ(Enumerate(0x1D57, 0), (std::vector<Listed>{kWired, kReceiver}));
    EXPECT_TRUE(Enumerate(0x045E, 0x0086).empty());
}

TEST_F(FakeHidapi, NoMouseWithoutChannels) {
    Start("");
    EXPECT_TRUE(Enumerate(0, 0).empty());
    // Opening by the ids of a listed device fails when no channel is plugged.
    EXPECT_EQ(hid_open(0x1D57, 0x2056, nullptr), nullptr);
}

TEST_F(FakeHidapi, HandleReadsTheMouseUntilItsChannelIsUnplugged) {
    Start("receiver");
    hid_device* const device = hid_open(0x1D57, 0xFA60, nullptr);
    ASSERT_NE(device, nullptr);
    // A zero-filled wide buffer. Comparing through c_str stops at the terminator the library
    // writes.
    std::wstring product(64, L'\0');
    ASSERT_EQ(hid_get_product_string(device, product.data(), product.size()), 0);
    EXPECT_EQ(product.c_str(), std::wstring(L"Orvex 2.4 GHz receiver"));
    EXPECT_EQ(hid_get_device_info(device)->usage_page, 0xFF00);

    ASSERT_EQ(hid_set_nonblocking(device, 1), 0);
    unsigned char input[8]{};
    // In non-blocking mode, a read with nothing queued returns 0 rather than waiting.
    EXPECT_EQ(hid_read(device, input, sizeof input), 0);

    // A feature report makes the mouse queue a 4-byte input report. The log records the bytes sent
    // as spaced hex.
    const unsigned char report[] = {0x0C, 0x0A, 0x01, 0xFE, 0x01, 0xFE, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(hid_send_feature_report(device, report, sizeof report), static_cast<int>(sizeof report));
    ASSERT_EQ(hid_read_timeout(device, input, sizeof input, 10000), 4);
    EXPECT_EQ(std::vector<unsigned char>(input, input + 4), (std::vector<unsigned char>{0x86, 0x50, 0x00, 0x00}));
    EXPECT_EQ(mouse_->LogLines(), std::vector<std::string>{"0C 0A 01 FE 01 FE 00 00 00 00"});
    // Reading a feature report is not supported and returns -1.
    EXPECT_EQ(hid_get_feature_report(device, input, sizeof input), -1);

    ASSERT_EQ(mouse_->Control("unplug receiver"), "ok");
    // Once the channel is unplugged, reads and writes on the open handle fail and hid_error
    // explains why.
    EXPECT_EQ(hid_read_timeout(device, input, sizeof input, 10000), -1);
    EXPECT_EQ(hid_send_feature_report(device, report, sizeof report), -1);
    EXPECT_STREQ(hid_error(device), L"device disconnected");

    ASSERT_EQ(mouse_->Control("plug receiver"), "ok");
    // Plugging back in does not revive an old handle. Even a zero-timeout read still fails.
    EXPECT_EQ(hid_read_timeout(device, input, sizeof input, 0), -1) << "a handle does not outlive its device";
    hid_close(device);
    // The send refused after the unplug left no line in the log.
    EXPECT_EQ(mouse_->LogLines().size(), 1u);
}

// As hidraw nodes without the udev rule: listed, but this user may not open them.
TEST_F(FakeHidapi, DeniedChannelsAreListedButRefuseToOpen) {
    // The variable is set before Start so the new mouse sees it, and it stays set for the whole
    // test.
    const test::ScopedEnvironmentVariable denied("ORVEX_SIM_DENIED", "receiver");
    Start("wired,receiver");
    EXPECT_EQ(Enumerate(0x1D57, 0), (std::vector<Listed>{kWired, kReceiver}));
    EXPECT_EQ(hid_open_path("orvex-sim/receiver"), nullptr);
    // hid_error with a null handle reports why the last open failed.
    EXPECT_STREQ(hid_error(nullptr), L"Permission denied");
    EXPECT_EQ(hid_open(0x1D57, 0xFA60, nullptr), nullptr);
    hid_device* const cable = hid_open_path("orvex-sim/wired");
    EXPECT_NE(cable, nullptr) << "the other channels open as before";
    hid_close(cable);
}

TEST_F(FakeHidapi, BluetoothMouseIsListedButNotOpened) {
    Start("ble");
    // The Bluetooth channel enumerates but cannot be opened, and the error text says so instead of
    // reporting success.
    EXPECT_EQ(hid_open_path("orvex-sim/ble"), nullptr);
    EXPECT_NE(std::wstring(hid_error(nullptr)), L"Success");
}

}  // namespace
}  // namespace orvex::sim
