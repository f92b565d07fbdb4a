#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/transport/ReportChannels.h"

namespace orvex {

inline constexpr std::size_t kMacroChunkLength = 64;
inline constexpr std::size_t kMacroChunkCount = 3;

using MacroChunk = std::array<std::uint8_t, kMacroChunkLength>;

// The three 64-byte chunks in which a macro report (command 0x09) travels over a HID channel.
// Bytes 3..130 of the report, then zeros, form the payload; chunk n is 09, its tag, the button
// number (report byte 2), n, then payload bytes 60n..60n + 59. The tag is 0x40, except for the
// last chunk over the receiver, which is 0x0C. A short report reads as zeros past its end.
[[nodiscard]] std::array<MacroChunk, kMacroChunkCount> BuildMacroChunks(std::span<const std::uint8_t> macroReport,
                                                                      TransportChannel channel);

}  // namespace orvex
