/*
 * Clears what killed saves left behind for the profile store, its unsent mark and the macro
 * library, handing each file's path in the store folder to RemoveStaleTemporaries.
 */
#include "storage/StoreTemporaries.h"

#include "storage/FileBytes.h"
#include "storage/MacroLibrary.h"
#include "storage/ProfileStore.h"
#include "storage/StoreFile.h"

namespace orvex::storage {

void RemoveStoreTemporaries(const std::filesystem::path& dataDirectory) {
    const std::filesystem::path folder = StoreFolder(dataDirectory);
    for (const char* name : {ProfileStore::kFileName, ProfileStore::kUnsentMarkName, MacroLibraryStore::kFileName}) {
        RemoveStaleTemporaries(folder / name);
    }
}

}  // namespace orvex::storage
