#include "app/HookLibrary.h"

#include <string>

#include "platform/Trace.h"

namespace orvex::app {
namespace {

constexpr const char* kLibraryName = "Hook";

}  // namespace

HookLibrary::~HookLibrary() { Release(); }

void HookLibrary::Load(const std::filesystem::path& folder) {
    Release();
    library_ = platform::SharedLibrary::Load(folder / platform::SharedLibraryFileName(kLibraryName));
    if (!library_.IsLoaded()) {
        platform::Trace(std::string("hook library not loaded: ") + library_.Error());
        return;
    }
    table_.installmousehook = library_.ResolveFunction<macros::InstallMouseHookFunction>("installmousehook");
    table_.removemousehook = library_.ResolveFunction<macros::RemoveMouseHookFunction>("removemousehook");
    table_.enablemousehook = library_.ResolveFunction<macros::EnableMouseHookFunction>("enablemousehook");
    table_.installhook = library_.ResolveFunction<macros::InstallHookFunction>("installhook");
    table_.removehook = library_.ResolveFunction<macros::RemoveHookFunction>("removehook");
    table_.enablehook = library_.ResolveFunction<macros::EnableHookFunction>("enablehook");
    table_.mousewheelenable = library_.ResolveFunction<macros::MouseWheelEnableFunction>("mousewheelenable");
}

void HookLibrary::Release() {
    if (table_.removemousehook != nullptr) {
        table_.removemousehook();
    }
    if (table_.removehook != nullptr) {
        table_.removehook();
    }
    table_ = {};
    library_ = platform::SharedLibrary();
}

}  // namespace orvex::app
