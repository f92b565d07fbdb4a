#pragma once

#include <memory>

#include "macros/HookFunctionTable.h"
#include "macros/WindowInputRelay.h"
#include "platform/KeyboardLayout.h"
#include "platform/Window.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::macros {

// The calls the macro editor and the shortcut dialog make to the hook library, one operation
// per trigger, each making its calls in a fixed order through the hook function table (null
// entries are skipped, results ignored):
//
//   RecordingStarted            installhook(window), enablehook(1), mousewheelenable(0)
//   RecordingStopped            removehook(), removemousehook(), enablemousehook(0),
//                               enablehook(0), mousewheelenable(0)
//   PointerEnteredRecordButton  enablemousehook(0)   (while recording: the click that stops
//   PointerLeftRecordButton     enablemousehook(1)    a recording is not recorded)
//   KeyFieldFocused             installhook(window), enablehook(1)
//   KeyFieldLeft                removehook(), enablehook(0)
//   KeyFieldCancelled           removehook(), enablehook(0)   (Escape ended the capture)
//   WindowDestroyed             removehook()
//
// installmousehook is never called. A WindowInputRelay follows the same calls: while keys are
// enabled, the keys that reach the window are taken from its controls, whoever reports them,
// so a key being recorded or captured acts on nothing else. Where the library cannot report the
// window's own input - it is missing, installhook fails, or the window is not on the display
// server the hook watches - the relay reports the window's own keys and mouse buttons in the
// library's place, so each press arrives exactly once. The Escape that ends a key field's
// capture is kept from the window's controls until the window received it too
// (WindowInputRelay::RemoveAfterKey), which may be after the library reported it.
class HookCalls {
public:
    HookCalls(const HookFunctionTable& table, toolkit::WindowImplBase& window, const platform::KeyboardLayout& layout);
    // A hook still installed is removed: the library must not post to a window that is gone.
    ~HookCalls();
    HookCalls(const HookCalls&) = delete;
    HookCalls& operator=(const HookCalls&) = delete;

    void RecordingStarted();
    void RecordingStopped();
    void PointerEnteredRecordButton();
    void PointerLeftRecordButton();
    void KeyFieldFocused();
    void KeyFieldLeft();
    void KeyFieldCancelled();
    void WindowDestroyed();

    // Whether the window reports its own input in the library's place since the last install.
    [[nodiscard]] bool RelaysWindowInput() const { return relaying_; }

private:
    void Install();
    void Remove();
    void RemoveLibraryHook();
    void RemoveMouse();
    void EnableKeys(bool enable);
    void EnableMouseButtons(bool enable);
    void KeepWheelOff();

    const HookFunctionTable& table_;
    toolkit::WindowImplBase& window_;
    // Where the library posts: the window's handle, kept alive while a hook may use it.
    std::shared_ptr<platform::WindowHandle> target_;
    HookWindow hookWindow_{};
    WindowInputRelay relay_;
    bool installed_ = false;
    bool relaying_ = false;
};

}  // namespace orvex::macros
