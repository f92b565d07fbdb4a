#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/MouseSettings.h"

namespace orvex::sim {

// The HID channels carry a macro report in three 64-byte chunks: 09, a tag, the button number,
// the chunk number, then 60 bytes of the report's bytes 3..130. The tag is 0x40, except on the
// third chunk over the receiver, which is tagged 0x0C.
inline constexpr std::size_t kMacroChunkLength = 64;
inline constexpr std::uint8_t kMacroChunkTag = 0x40;
inline constexpr std::uint8_t kReceiverLastChunkTag = 0x0C;

// Puts the macro report of one channel back together, chunk by chunk.
class MacroChunkAssembler {
public:
    explicit MacroChunkAssembler(std::uint8_t lastChunkTag) : lastChunkTag_(lastChunkTag) {}

    struct Outcome {
        ReportError error = ReportError::None;
        std::optional<std::vector<std::uint8_t>> report;  // the whole macro report, after its third chunk
    };

    // Takes the next chunk. A chunk of the wrong length, out of order, with the wrong tag or for
    // another button is refused and drops what was gathered; a first chunk always starts afresh.
    Outcome Add(std::span<const std::uint8_t> chunk);
    // Drops a partly gathered report.
    void Reset() { nextChunk_ = 0; }

private:
    static constexpr std::size_t kChunkCount = 3;
    static constexpr std::size_t kChunkPayload = 60;

    Outcome Refuse(ReportError error);

    std::uint8_t lastChunkTag_;
    std::size_t nextChunk_ = 0;
    std::uint8_t button_ = 0;
    std::array<std::uint8_t, kChunkCount * kChunkPayload> payload_{};
};

}  // namespace orvex::sim
