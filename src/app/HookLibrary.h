#pragma once

#include <filesystem>

#include "macros/HookFunctionTable.h"
#include "platform/SharedLibrary.h"

namespace orvex::app {

// The keyboard and mouse hook library "Hook" of the program's folder, with its function table.
// Without the library (or an export) the entries stay null and nothing is reported: recording
// and key capture then receive no events.
class HookLibrary {
public:
    HookLibrary() = default;
    ~HookLibrary();
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    // Loads the library from folder and resolves the seven exports into the table.
    void Load(const std::filesystem::path& folder);
    [[nodiscard]] bool IsLoaded() const { return library_.IsLoaded(); }
    // Stays at the same address for the object's life; callers keep a reference.
    [[nodiscard]] const macros::HookFunctionTable& Table() const { return table_; }

    // Removes the hooks (mouse first, then keyboard), empties the table and unloads the library.
    void Release();

private:
    platform::SharedLibrary library_;
    macros::HookFunctionTable table_;
};

}  // namespace orvex::app
