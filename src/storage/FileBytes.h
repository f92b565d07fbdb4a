#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvex::storage {

// The whole content of a file, or nothing with the reason in error.
std::optional<std::vector<std::byte>> ReadFileBytes(const std::filesystem::path& file, std::string& error);

// Replaces file with bytes so that it is never seen half-written: the bytes go to a temporary
// file in the same folder, are flushed to disk, and the temporary file is renamed over the
// old one. On failure the old file is left as it was and error says why.
bool WriteFileAtomically(const std::filesystem::path& file, std::span<const std::byte> bytes, std::string& error);

}  // namespace orvex::storage
