/*
 * Checks the text helpers that turn BlueZ modalias strings, device addresses, D-Bus object paths
 * and 128-bit UUID texts into ids, names and numbers. Most tests run a table of inputs through one
 * helper and stream the input, so a failing row names itself. Malformed input is expected to give
 * nullopt, never a partial value.
 */
#include "platform/linux/BluezNames.h"

#include <gtest/gtest.h>

namespace orvex::platform {
namespace {

TEST(BluezNamesTest, ModaliasGivesVendorSourceVendorProductAndRevision) {
    struct Case {
        const char* modalias;
        std::optional<std::string> ids;
    };
    // In the first row, usb puts 02 before the four vendor digits, and in the second, bluetooth
    // puts 01. Hex letters come out upper case, so 01a0 becomes 01A0. A missing or trailing part,
    // a non-hex digit, fields out of order, another bus or empty text each give nullopt.
    const Case cases[] = {
        {"usb:v045Ep0086d0100", "VID&02045E_PID&0086_REV&0100"},
        {"bluetooth:v045ep0086d01a0", "VID&01045E_PID&0086_REV&01A0"},
        {"usb:v045Ep0086", std::nullopt},
        {"usb:v045Ep0086d0100x", std::nullopt},
        {"usb:v04GEp0086d0100", std::nullopt},
        {"usb:p0086v045Ed0100", std::nullopt},
        {"pci:v045Ep0086d0100", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(DeviceIdsOfModalias(entry.modalias), entry.ids) << entry.modalias;
    }
}

TEST(BluezNamesTest, InterfaceNameCarriesIdsAndAddressAfterTheObjectPath) {
    const std::string path = "/org/bluez/hci0/dev_D6_E2_B5_D2_C3_A1/service0010";
    // The ids and the address, with colons dropped and letters upper-cased, follow a # after the
    // path. ObjectPathOf cuts at that #, and a path without one comes back unchanged.
    EXPECT_EQ(InterfaceName(path, "usb:v045Ep0086d0100", "d6:e2:b5:d2:c3:a1"),
              path + "#VID&02045E_PID&0086_REV&0100_D6E2B5D2C3A1");
    EXPECT_EQ(InterfaceName(path, std::nullopt, "D6:E2:B5:D2:C3:A1"), path + "#D6E2B5D2C3A1");
    EXPECT_EQ(InterfaceName(path, "unknown", "D6:E2:B5:D2:C3:A1"), path + "#D6E2B5D2C3A1");
    EXPECT_EQ(ObjectPathOf(path + "#D6E2B5D2C3A1"), path);
    EXPECT_EQ(ObjectPathOf(path), path);
}

TEST(BluezNamesTest, AttributeHandleComesFromTheLastPartOfThePath) {
    struct Case {
        const char* path;
        const char* kind;
        std::optional<std::uint16_t> handle;
    };
    // The kind must name the last path segment and be followed by exactly four hex digits in
    // either case. So char0011 asked for as "service" fails, as do two or five digits.
    const Case cases[] = {
        {"/org/bluez/hci0/dev_X/service0010", "service", 0x0010},
        {"/org/bluez/hci0/dev_X/service0010/char00fF", "char", 0x00FF},
        {"/org/bluez/hci0/dev_X/service0010/char0013/desc0014", "desc", 0x0014},
        {"/org/bluez/hci0/dev_X/service0010/char0011", "service", std::nullopt},
        {"/org/bluez/hci0/dev_X/service0010/char11", "char", std::nullopt},
        {"/org/bluez/hci0/dev_X/service0010/char00112", "char", std::nullopt},
        {"/org/bluez/hci0/dev_X/service0010/charzz11", "char", std::nullopt},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(AttributeHandleOf(entry.path, entry.kind), entry.handle) << entry.path;
    }
    // AttributePath writes the handle as four lower-case hex digits.
    EXPECT_EQ(AttributePath("/org/bluez/hci0/dev_X/service0010", "char", 0x00AB),
              "/org/bluez/hci0/dev_X/service0010/char00ab");
    EXPECT_EQ(ParentPathOf("/org/bluez/hci0/dev_X/service0010"), "/org/bluez/hci0/dev_X");
}

TEST(BluezNamesTest, UuidKeepsTheFirst32BitsOfA128BitText) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> leadingBits;
    };
    // Only the full dashed 36-character form parses, and the value kept is its first eight hex
    // digits.
    const Case cases[] = {
        {"0000fee3-0000-1000-8000-00805f9b34fb", 0x0000FEE3},
        {"6E400001-B5A3-F393-E0A9-E50E24DCCA9E", 0x6E400001},
        {"0000fee3-0000-1000-8000-00805f9b34f", std::nullopt},
        {"0000fee3+0000-1000-8000-00805f9b34fb", std::nullopt},
        {"0000fex3-0000-1000-8000-00805f9b34fb", std::nullopt},
        {"fee3", std::nullopt},
    };
    for (const Case& entry : cases) {
        const std::optional<GattUuid> uuid = ParseUuid(entry.text);
        // This is an ASSERT because *entry.leadingBits at the next check must only be read when
        // the row expects a value.
        ASSERT_EQ(uuid.has_value(), entry.leadingBits.has_value()) << entry.text;
        if (uuid) {
            EXPECT_EQ(uuid->leadingBits, *entry.leadingBits) << entry.text;
        }
    }
    EXPECT_TRUE(ParseUuid("0000fee4-0000-1000-8000-00805f9b34fb")->Is(0xFEE4));
}

}  // namespace
}  // namespace orvex::platform
