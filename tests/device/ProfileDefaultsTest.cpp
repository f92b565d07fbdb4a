/*
 * Tests ApplyDefaults, which writes factory values into a ProfileRecord. NewProfile writes the
 * name before applying the defaults, so every test also relies on the name being kept. Whole
 * records are compared with memcmp, and some fields are read through Bytes at fixed offsets, so
 * these tests depend on the record's exact byte layout. The reset test shows which parts
 * ApplyDefaults keeps on a used record and which it overwrites.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "device/model/ProfileRecord.h"
#include "device/model/TextField.h"

namespace orvex {
namespace {

std::unique_ptr<ProfileRecord> NewProfile(std::u16string_view name) {
    auto record = std::make_unique<ProfileRecord>();
    WriteTextField(record->name, name);
    ApplyDefaults(*record);
    return record;
}

// Offsets into this view are offsets into ProfileRecord as laid out in memory.
const std::uint8_t* Bytes(const ProfileRecord& record) { return reinterpret_cast<const std::uint8_t*>(&record); }

TEST(ApplyDefaults, NewProfilesDifferOnlyInTheirName) {
    auto first = NewProfile(u"One");
    auto second = NewProfile(u"Two");
    // Once the names are the same, any byte that still differs must come from ApplyDefaults
    // itself.
    second->name = first->name;
    EXPECT_EQ(std::memcmp(first.get(), second.get(), sizeof(ProfileRecord)), 0);
}

TEST(ApplyDefaults, FactoryValues) {
    const auto record = NewProfile(u"Default");
    EXPECT_EQ(record->dpiValue, (std::array<std::int32_t, 8>{16, 32, 48, 96, 128, 220, 0, 0}));
    // The spare copy of the stage values starts out equal to the main one.
    EXPECT_EQ(record->dpiValueSpare, record->dpiValue);
    EXPECT_EQ(record->dpiEnabled, (std::array<std::int32_t, 8>{1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(record->dpiStage, 1);
    EXPECT_EQ(record->pollingRate, 3);
    EXPECT_EQ(record->lightMode, 7);
    EXPECT_EQ(record->lightModeBle, 3);
    EXPECT_EQ(record->lightColor, 0xFF0000u);
    EXPECT_EQ(record->keyDebounce, 4);
    EXPECT_EQ(record->dpiColor[4], 0x00FFFFu);
    EXPECT_EQ(record->spareColor[7], 0x0080FFu);
    const std::uint8_t* bytes = Bytes(*record);
    // The 16-bit value 420 is stored low byte first: 420 & 0xFF = 0xA4 at 2200, and 420 >> 8 = 1
    // at 2201.
    EXPECT_EQ(bytes[2200], 420 & 0xFF);
    EXPECT_EQ(bytes[2201], 420 >> 8);
    EXPECT_EQ(bytes[2376], 1);
    EXPECT_EQ(bytes[2388], 1);
}

TEST(ApplyDefaults, ButtonEntries) {
    const auto record = NewProfile(u"Default");
    // Factory kinds for the 18 mouse buttons; entries 9 to 15 hold kind 0.
    const std::uint8_t kinds[18] = {1, 2, 3, 10, 7, 8, 4, 5, 22, 0, 0, 0, 0, 0, 0, 0, 12, 11};
    for (std::size_t entry = 0; entry < 18; ++entry) {
        const ButtonSlot& slot = record->buttons[entry];
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&slot);
        EXPECT_EQ(slot.buttonIndex, entry);
        EXPECT_EQ(slot.assignment, kinds[entry]) << entry;
        EXPECT_EQ(bytes[8], 0x32);
        EXPECT_EQ(bytes[9], 0x02);
        EXPECT_EQ(slot.macroIndex, -1);
        EXPECT_EQ(slot.reserved1076, -1);
    }
    // Entries 18 to 23 lie past the mouse's buttons and stay all zero; unlike the entries above,
    // not even buttonIndex is set.
    for (std::size_t entry = 18; entry < 24; ++entry) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record->buttons[entry]);
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(ButtonSlot), [](std::uint8_t b) { return b == 0; })) << entry;
    }
}

TEST(ApplyDefaults, ResetKeepsNameMoveModeAndUnsetReservedBytes) {
    auto record = NewProfile(u"Mine");
    auto* bytes = reinterpret_cast<std::uint8_t*>(record.get());
    record->moveMode = 1;
    record->pollingRate = 0;
    record->buttons[3].assignment = 17;
    record->buttons[20].assignment = 5;
    WriteTextField(record->reservedText1, u"stale");
    // ApplyDefaults leaves reserved bytes that have no factory value exactly as they were.
    bytes[2209] = 0xAA;  // reserved bytes without a factory value
    bytes[2216] = 0xBB;
    bytes[2236] = 0xCC;
    bytes[2389] = 0xDD;
    bytes[2208] = 0xEE;  // reserved byte with a factory value

    ApplyDefaults(*record);

    const auto fresh = NewProfile(u"Mine");
    EXPECT_EQ(ReadTextField(record->name), u"Mine");
    EXPECT_EQ(record->moveMode, 1);
    EXPECT_EQ(bytes[2209], 0xAA);
    EXPECT_EQ(bytes[2216], 0xBB);
    EXPECT_EQ(bytes[2236], 0xCC);
    EXPECT_EQ(bytes[2389], 0xDD);
    // Byte 2208 has a factory value, 0, so it is overwritten.
    EXPECT_EQ(bytes[2208], 0);
    // Everything else equals a new profile.
    record->moveMode = 0;
    bytes[2209] = bytes[2216] = bytes[2236] = bytes[2389] = 0;
    EXPECT_EQ(std::memcmp(record.get(), fresh.get(), sizeof(ProfileRecord)), 0);
}

}  // namespace
}  // namespace orvex
