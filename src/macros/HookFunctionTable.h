#pragma once

#include <cstdint>

namespace orvex::macros {

// The window the hook library posts its events to (message 1034): post is called from the
// library's own thread and must only queue the message; context is handed back unchanged.
struct HookWindow {
    void* context;
    void (*post)(void* context, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
};

// The exports of the keyboard and mouse hook library "Hook", in their fixed order. The main
// window loads the library and fills the table; the macro editor and the shortcut dialog call
// the entries. A missing library or export leaves its entry null, and null entries are never
// called. Results are ignored.
extern "C" {
using InstallMouseHookFunction = int();
using RemoveMouseHookFunction = int();
using EnableMouseHookFunction = int(int enable);
using InstallHookFunction = int(const HookWindow* window);
using RemoveHookFunction = int();
using EnableHookFunction = int(int enable);
using MouseWheelEnableFunction = int(int enable);
}

struct HookFunctionTable {
    InstallMouseHookFunction* installmousehook = nullptr;
    RemoveMouseHookFunction* removemousehook = nullptr;
    EnableMouseHookFunction* enablemousehook = nullptr;
    InstallHookFunction* installhook = nullptr;
    RemoveHookFunction* removehook = nullptr;
    EnableHookFunction* enablehook = nullptr;
    MouseWheelEnableFunction* mousewheelenable = nullptr;
};

}  // namespace orvex::macros
