#pragma once

#include <filesystem>
#include <string>

namespace orvex::bench {

// The profiles a benchmark's store holds unless told otherwise: a user's store as the
// performance measurements take it.
inline constexpr int kBenchProfileCount = 100;

// Writes the profile store "ms_1/pro.data" below dataFolder with the program's own store writer:
// profiles "Profile 1" to "Profile N", each a factory profile with its DPI stage, polling rate,
// first DPI value and lighting colour varied, so no two records are alike; the first is selected.
// profiles is cut to what a store may hold. False with error when the file cannot be written.
bool WriteBenchProfileStore(const std::filesystem::path& dataFolder, int profiles, std::string& error);

}  // namespace orvex::bench
