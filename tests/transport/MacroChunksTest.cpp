/*
 * Checks how BuildMacroChunks cuts a macro report into three fixed-length chunks for a transport
 * channel. The fixture puts the example macro in slot 5 of a default profile. The expected chunks
 * are written as hex and padded with zeros by Chunk, and a counting payload shows where each
 * report byte lands.
 */
#include "device/transport/MacroChunks.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "device/model/SettingsReports.h"
#include "support/Hex.h"
#include "support/Profiles.h"

namespace orvex {
namespace {

// The bytes of text followed by zeros up to the chunk length.
std::vector<std::uint8_t> Chunk(std::string_view text) {
    std::vector<std::uint8_t> bytes = test::HexBytes(text);
    // resize pads short text with zeros, so only the leading bytes of each chunk need spelling
    // out.
    bytes.resize(kMacroChunkLength, 0);
    return bytes;
}

std::vector<std::uint8_t> Bytes(const MacroChunk& chunk) { return {chunk.begin(), chunk.end()}; }

class MacroChunksTest : public ::testing::Test {
protected:
    MacroChunksTest() { test::AssignMacro(*profile_, 5, test::kExampleMacro); }
    std::unique_ptr<ProfileRecord> profile_ = test::DefaultProfile();
};

TEST_F(MacroChunksTest, TheExampleMacroOverTheCable) {
    const auto chunks = BuildMacroChunks(BuildMacroReport(*profile_, 5), TransportChannel::Wired);
    EXPECT_EQ(Bytes(chunks[0]), Chunk("09 40 05 00  00 00 00 00 01  00 00 00 00 00 00 00 00 00 00"
                                      " 00 00 00 00 00 00 00 00 00 00  03 03 04 8B 04 07 03"));
    EXPECT_EQ(Bytes(chunks[1]), Chunk("09 40 05 01"));
    EXPECT_EQ(Bytes(chunks[2]), Chunk("09 40 05 02  00 00 00 00 00 00 00 A4"));
}

TEST_F(MacroChunksTest, OverTheReceiverOnlyTheLastChunksTagDiffers) {
    const Report report = BuildMacroReport(*profile_, 5);
    const auto wired = BuildMacroChunks(report, TransportChannel::Wired);
    const auto receiver = BuildMacroChunks(report, TransportChannel::Receiver);
    EXPECT_EQ(receiver[0], wired[0]);
    EXPECT_EQ(receiver[1], wired[1]);
    // Only the second header byte of the last chunk changes: 0x40 over the cable against 0x0C over
    // the receiver.
    EXPECT_EQ(Bytes(receiver[2]), Chunk("09 0C 05 02  00 00 00 00 00 00 00 A4"));
}

TEST_F(MacroChunksTest, AFullPayloadFillsAllThreeChunksInOrder) {
    Report report(kMacroReportLength);
    for (std::size_t index = 0; index < report.size(); ++index) {
        report[index] = static_cast<std::uint8_t>(index);
    }
    const auto chunks = BuildMacroChunks(report, TransportChannel::Wired);
    for (std::size_t payload = 0; payload < 128; ++payload) {
        // Payload byte p sits in chunk p / 60 at offset 4 + p % 60 and comes from report[3 + p];
        // for p = 61 that is chunk 1, offset 5, report[64]. The 128 bytes leave 8 in chunk 2, at
        // offsets 4 to 11.
        EXPECT_EQ(chunks[payload / 60][4 + payload % 60], report[3 + payload]) << payload;
    }
    for (std::size_t index = 12; index < kMacroChunkLength; ++index) {
        EXPECT_EQ(chunks[2][index], 0) << index;
    }
}

}  // namespace
}  // namespace orvex
