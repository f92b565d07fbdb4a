/*
 * Splits a macro report into kMacroChunkCount fixed-size chunks. The report's bytes from index 3
 * up to kPayloadEnd, checksum included, are copied into one zeroed buffer. Each chunk then gets a
 * four-byte header and its own consecutive slice of that buffer.
 */
#include "device/transport/MacroChunks.h"

#include <algorithm>

#include "device/model/SettingsReports.h"

namespace orvex {
namespace {

constexpr std::uint8_t kChunkTag = 0x40;
constexpr std::uint8_t kReceiverLastChunkTag = 0x0C;
constexpr std::size_t kButtonByte = 2;
constexpr std::size_t kPayloadStart = 3;
constexpr std::size_t kPayloadEnd = kMacroReportLength;  // the checksum included
constexpr std::size_t kChunkHeader = 4;
// 64 bytes less the 4-byte header leaves 60 payload bytes per chunk, so the payload buffer holds
// 180 bytes.
constexpr std::size_t kChunkPayload = kMacroChunkLength - kChunkHeader;

}  // namespace

std::array<MacroChunk, kMacroChunkCount> BuildMacroChunks(std::span<const std::uint8_t> macroReport,
                                                          TransportChannel channel) {
    std::array<std::uint8_t, kMacroChunkCount * kChunkPayload> payload{};
    if (macroReport.size() > kPayloadStart) {
        // A 10-byte report copies its bytes 3..9 (7 bytes) and leaves the rest of the buffer zero.
        // A report longer than kPayloadEnd is cut off there.
        const auto source = macroReport.subspan(kPayloadStart, std::min(macroReport.size(), kPayloadEnd) - kPayloadStart);
        std::ranges::copy(source, payload.begin());
    }
    // A report of three bytes or fewer has no button byte, so the chunks carry 0.
    const std::uint8_t button = macroReport.size() > kButtonByte ? macroReport[kButtonByte] : 0;

    std::array<MacroChunk, kMacroChunkCount> chunks{};
    for (std::size_t n = 0; n < kMacroChunkCount; ++n) {
        // Only chunk 2, and only over the receiver, gets the other tag.
        const bool lastOverReceiver = n == kMacroChunkCount - 1 && channel == TransportChannel::Receiver;
        MacroChunk& chunk = chunks[n];
        chunk[0] = static_cast<std::uint8_t>(ReportCommand::Macro);
        chunk[1] = lastOverReceiver ? kReceiverLastChunkTag : kChunkTag;
        chunk[2] = button;
        chunk[3] = static_cast<std::uint8_t>(n);
        // Chunk 1, for example, takes payload bytes 60..119 into its bytes 4..63.
        std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(n * kChunkPayload), kChunkPayload,
                    chunk.begin() + kChunkHeader);
    }
    return chunks;
}

}  // namespace orvex
