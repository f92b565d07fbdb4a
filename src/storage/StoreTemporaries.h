#pragma once

#include <filesystem>

namespace orvex::storage {

// Removes the temporaries that saves of the profile store, of its mark of unsent edits and of the
// macro library left in the store folder below dataDirectory when the program was killed
// (RemoveStaleTemporaries). Only while the data folder's lock is held: nobody else can then be
// saving them.
void RemoveStoreTemporaries(const std::filesystem::path& dataDirectory);

}  // namespace orvex::storage
