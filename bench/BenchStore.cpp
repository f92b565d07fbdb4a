/*
 * Builds a benchmark profile store. The requested count is clamped to between zero and what a
 * store may hold, that many factory profiles are created one after another in a list, each is
 * varied by its index, and the list is written with the program's own store writer.
 */
#include "BenchStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "device/model/ProfileRecord.h"
#include "storage/ProfileList.h"
#include "storage/ProfileStore.h"

namespace orvex::bench {
namespace {

// Settings within what the page shows: six DPI stages in use, four polling rates.
void VaryProfile(ProfileRecord& profile, std::size_t index) {
    // Index 7, for example, gives stage 1, rate 3, first DPI value 8 and colour bytes 3, 125, 115,
    // since the products wrap modulo 256.
    profile.dpiStage = static_cast<std::int32_t>(index % 6);
    profile.pollingRate = static_cast<std::int32_t>(index % 4);
    profile.dpiValue[0] = static_cast<std::int32_t>(1 + index % 200);
    profile.lightColor = FromRgb({static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(index * 91),
                                  static_cast<std::uint8_t>(index * 53)});
}

}  // namespace

bool WriteBenchProfileStore(const std::filesystem::path& dataFolder, int profiles, std::string& error) {
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(profiles, 0)),
                                                    storage::kMaxStoredProfiles);
    storage::ProfileList list;
    for (std::size_t index = 0; index < count; ++index) {
        VaryProfile(storage::CreateDefaultProfile(list, u"Profile "), index);
    }
    return static_cast<bool>(storage::ProfileStore(dataFolder).SaveProfileStore(list, error));
}

}  // namespace orvex::bench
