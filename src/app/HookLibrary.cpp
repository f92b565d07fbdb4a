/*
 * Loads the "Hook" shared library and fills its function table; Release undoes this.
 */
#include "app/HookLibrary.h"

#include <string>

#include "platform/Trace.h"

namespace orvex::app {
namespace {

constexpr const char* kLibraryName = "Hook";

}  // namespace

HookLibrary::~HookLibrary() { Release(); }

void HookLibrary::Load(const std::filesystem::path& folder) {
    // Reloading first removes the hooks of any earlier library before it is replaced.
    Release();
    library_ = platform::SharedLibrary::Load(folder / platform::SharedLibraryFileName(kLibraryName));
    if (!library_.IsLoaded()) {
        platform::Trace(std::string("hook library not loaded: ") + library_.Error());
        return;
    }
    table_ = macros::ResolveHookFunctions([this](const char* name) { return library_.Resolve(name); });
}

void HookLibrary::Release() {
    if (table_.removemousehook != nullptr) {
        table_.removemousehook();
    }
    if (table_.removehook != nullptr) {
        table_.removehook();
    }
    // The hooks are removed and the table is emptied before the library is unloaded, so no entry
    // is left pointing into unloaded code.
    table_ = {};
    library_ = platform::SharedLibrary();
}

}  // namespace orvex::app
