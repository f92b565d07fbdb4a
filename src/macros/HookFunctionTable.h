#pragma once

#include <cstdint>

namespace orvex::macros {

// The message the hook library posts for each key or mouse-button event while posting of its
// kind is enabled. For a key, wParam is its virtual key and lParam 0 on press, kHookKeyReleased
// on release. For a mouse button, wParam is one of the mouse messages below and lParam names
// the extra button (0 for the others).
inline constexpr std::uint32_t kHookEventMessage = 1034;
inline constexpr std::intptr_t kHookKeyReleased = 1;

inline constexpr std::uintptr_t kHookLeftButtonDown = 513;
inline constexpr std::uintptr_t kHookLeftButtonUp = 514;
inline constexpr std::uintptr_t kHookRightButtonDown = 516;
inline constexpr std::uintptr_t kHookRightButtonUp = 517;
inline constexpr std::uintptr_t kHookMiddleButtonDown = 519;
inline constexpr std::uintptr_t kHookMiddleButtonUp = 520;
inline constexpr std::uintptr_t kHookExtraButtonDown = 523;
inline constexpr std::uintptr_t kHookExtraButtonUp = 524;
inline constexpr std::intptr_t kHookFirstExtraButton = 1;   // recorded as the forward button
inline constexpr std::intptr_t kHookSecondExtraButton = 2;  // recorded as the back button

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

// Resolves each entry by its exported name; resolve(name) gives the symbol's address, or null
// when the library lacks it.
template <class Resolve>
HookFunctionTable ResolveHookFunctions(Resolve resolve) {
    // The exports are plain C functions of the types above.
    return {
        reinterpret_cast<InstallMouseHookFunction*>(resolve("installmousehook")),
        reinterpret_cast<RemoveMouseHookFunction*>(resolve("removemousehook")),
        reinterpret_cast<EnableMouseHookFunction*>(resolve("enablemousehook")),
        reinterpret_cast<InstallHookFunction*>(resolve("installhook")),
        reinterpret_cast<RemoveHookFunction*>(resolve("removehook")),
        reinterpret_cast<EnableHookFunction*>(resolve("enablehook")),
        reinterpret_cast<MouseWheelEnableFunction*>(resolve("mousewheelenable")),
    };
}

}  // namespace orvex::macros
