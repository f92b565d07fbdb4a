// The profile store and the macro library as loaded at start (a missing or unusable profile
// store is saved afresh, a damaged one copied aside): the input's first byte picks the store,
// the rest is its file. A profile store's 161 KB header is all zero here but for the
// current index (the next four input bytes), so that short inputs reach the records.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "device/model/ProfileChecks.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    if (size < 1) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    const std::filesystem::path folder = fuzz::ScratchFolder() / "store";
    std::filesystem::remove_all(folder);
    if ((data[0] & 1) == 0) {
        std::vector<std::uint8_t> file(sizeof(storage::ProfileStoreHeader), 0);
        const std::size_t index = std::min<std::size_t>(input.size(), 4);
        std::copy_n(input.begin(), index, file.begin());
        file.insert(file.end(), input.begin() + static_cast<std::ptrdiff_t>(index), input.end());
        fuzz::WriteFile(storage::StoreFolder(folder) / "pro.data", file);
        storage::ProfileStore store(folder);
        storage::ProfileList profiles;
        store.LoadProfileStore(profiles, u"Profile");
        fuzz::Require(profiles.Current() != nullptr);
        for (std::size_t position = 0; position < profiles.Size(); ++position) {
            fuzz::Require(CheckProfile(profiles.At(position)).Sound());  // every record mended
        }
    } else {
        fuzz::WriteFile(storage::StoreFolder(folder) / "macro.data", input);
        storage::MacroLibraryStore store(folder);
        storage::MacroLibrary macros;
        store.LoadMacroLibrary(macros);
    }
    return 0;
}
