/*
 * Turns each editor trigger into hook library calls and mirrors them on a WindowInputRelay.
 * Install decides whether the relay reports the window's own input. It does so when installhook is
 * null, the window has no handle, installhook returns 0, or the front end says the desktop hook
 * does not see the window's input. installed_ records whether a removehook is still owed, and the
 * destructor relies on it.
 */
#include "macros/HookCalls.h"

#include "macros/KeyCapture.h"

#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::macros {
namespace {

// Called on the library's thread; a window handle takes posts from any thread.
void PostToWindow(void* context, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // context is the handle held by target_, which Install stores in hookWindow_, so the pointer
    // stays alive while the hook is installed.
    static_cast<platform::WindowHandle*>(context)->PostMessage(message, wParam, lParam);
}

}  // namespace

HookCalls::HookCalls(const HookFunctionTable& table, toolkit::WindowImplBase& window, const platform::KeyboardLayout& layout)
    : table_(table), window_(window), relay_(window, layout) {}

HookCalls::~HookCalls() {
    if (installed_) {
        Remove();
    }
}

void HookCalls::RecordingStarted() {
    Install();
    EnableKeys(true);
    KeepWheelOff();
}

void HookCalls::RecordingStopped() {
    Remove();
    RemoveMouse();
    EnableMouseButtons(false);
    EnableKeys(false);
    KeepWheelOff();
}

void HookCalls::PointerEnteredRecordButton() { EnableMouseButtons(false); }

void HookCalls::PointerLeftRecordButton() { EnableMouseButtons(true); }

void HookCalls::KeyFieldFocused() {
    Install();
    EnableKeys(true);
}

void HookCalls::KeyFieldLeft() {
    Remove();
    EnableKeys(false);
}

void HookCalls::KeyFieldCancelled() {
    // Only the library hook goes now; the relay stays until the window has seen the Escape too.
    RemoveLibraryHook();
    relay_.RemoveAfterKey(kEscapeVirtualKey);
    EnableKeys(false);
}

void HookCalls::WindowDestroyed() { Remove(); }

void HookCalls::Install() {
    relay_.Remove();
    target_ = window_.Handle();
    bool libraryCaptures = false;
    if (table_.installhook != nullptr && target_ != nullptr) {
        hookWindow_ = {target_.get(), &PostToWindow};
        // A nonzero result means the library captures the window's input itself.
        libraryCaptures = table_.installhook(&hookWindow_) != 0;
    }
    installed_ = true;
    relaying_ = !libraryCaptures || !window_.GetToolkit().GetFrontEnd().DesktopHookSeesWindowInput();
    relay_.Install(relaying_);
}

void HookCalls::Remove() {
    RemoveLibraryHook();
    relay_.Remove();
}

void HookCalls::RemoveLibraryHook() {
    if (table_.removehook != nullptr) {
        table_.removehook();
    }
    // installed_ is cleared even when removehook is null, so the destructor does not remove again.
    installed_ = false;
}

void HookCalls::RemoveMouse() {
    if (table_.removemousehook != nullptr) {
        table_.removemousehook();
    }
    relay_.EnableMouseButtons(false);
}

void HookCalls::EnableKeys(bool enable) {
    if (table_.enablehook != nullptr) {
        table_.enablehook(enable ? 1 : 0);
    }
    relay_.EnableKeys(enable);
}

void HookCalls::EnableMouseButtons(bool enable) {
    if (table_.enablemousehook != nullptr) {
        table_.enablemousehook(enable ? 1 : 0);
    }
    relay_.EnableMouseButtons(enable);
}

void HookCalls::KeepWheelOff() {
    if (table_.mousewheelenable != nullptr) {
        table_.mousewheelenable(0);
    }
}

}  // namespace orvex::macros
