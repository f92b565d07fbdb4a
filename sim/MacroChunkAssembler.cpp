/*
 * Rebuilds a macro report by copying each chunk's 60 payload bytes to payload_ at chunk number ×
 * 60. After the third chunk it prepends the command, the report length and the button.
 */
#include "sim/MacroChunkAssembler.h"

#include <algorithm>


namespace orvex::sim {

MacroChunkAssembler::Outcome MacroChunkAssembler::Add(std::span<const std::uint8_t> chunk) {
    if (chunk.size() != kMacroChunkLength) {
        return Refuse(ReportError::Length);
    }
    const std::size_t number = chunk[3];
    if (chunk[0] != static_cast<std::uint8_t>(MouseCommand::Macro) || number >= kChunkCount) {
        return Refuse(ReportError::ChunkOrder);
    }
    // A chunk 0 always restarts, so a new report replaces a half-gathered one instead of being
    // refused.
    if (number == 0) {
        nextChunk_ = 0;
        button_ = chunk[2];
    }
    // Chunks 0 and 1 need kMacroChunkTag; the last chunk needs the tag given at construction.
    const std::uint8_t expectedTag = number == kChunkCount - 1 ? lastChunkTag_ : kMacroChunkTag;
    if (number != nextChunk_ || chunk[1] != expectedTag || chunk[2] != button_) {
        return Refuse(ReportError::ChunkOrder);
    }
    std::copy(chunk.begin() + 4, chunk.end(), payload_.begin() + static_cast<std::ptrdiff_t>(number * kChunkPayload));
    // Before the third chunk arrives, the outcome carries neither an error nor a report.
    if (++nextChunk_ < kChunkCount) {
        return {};
    }
    Reset();
    constexpr std::size_t kHeaderLength = 3;  // command, length, button number
    std::vector<std::uint8_t> report{chunk[0], static_cast<std::uint8_t>(kMacroReportBytes), button_};
    report.insert(report.end(), payload_.begin(),
                  payload_.begin() + static_cast<std::ptrdiff_t>(kMacroReportBytes - kHeaderLength));
    return {ReportError::None, std::move(report)};
}

MacroChunkAssembler::Outcome MacroChunkAssembler::Refuse(ReportError error) {
    Reset();
    return {error, std::nullopt};
}

}  // namespace orvex::sim
