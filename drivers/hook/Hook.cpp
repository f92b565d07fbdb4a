/*
 * The keyboard and mouse hook library "Hook": reports the user's key and mouse-button events
 * on the whole desktop to one window, as message 1034 (see macros/HookFunctionTable.h for the
 * window structure, the message's parameters and the seven entry points' types).
 *
 * How it works on Linux:
 * - installhook connects to the X display of $DISPLAY and records its key and button events
 *   with the RECORD extension on a thread of its own, whichever window has the focus. It reads
 *   the display's keyboard layout once, at that moment. It returns 1 when recording runs, 0
 *   when it cannot (no display, no RECORD extension, no window); a hook already installed is
 *   removed first. Posting of both kinds starts switched off.
 * - Each key event is posted as the virtual key of its physical key in that layout (left and
 *   right modifiers apart, keypad digits while Num Lock is on), lParam 0 on press and 1 on
 *   release, while enablehook(1) is in force. Keys without a virtual key are dropped.
 * - Buttons 1, 2, 3 are posted as the left (513/514), middle (519/520) and right (516/517)
 *   button messages, 8 (back) and 9 (forward) as the extra button messages 523/524 with lParam
 *   2 and 1, while enablemousehook(1) is in force. The wheel is never posted.
 * - The post function is called on the recording thread and must only queue the message.
 * - removehook stops recording and waits for the thread before it returns, so nothing is posted
 *   afterwards and the library can be unloaded at once; unloading it also stops a recording.
 *   removehook, removemousehook and the enabling entries are harmless when nothing is installed.
 * - On a Wayland desktop the X server is XWayland, which sees only the programs that run on it.
 */

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "HookEvents.h"
#include "XRecordCapture.h"
#include "macros/HookFunctionTable.h"
#include "platform/Trace.h"
#include "platform/linux/XkbKeyboardLayout.h"

#define HOOK_API extern "C" __attribute__((visibility("default")))

namespace orvex::hook {
namespace {

struct Hook {
    std::atomic<bool> keysEnabled{false};
    std::atomic<bool> buttonsEnabled{false};
    std::mutex installMutex;
    std::unique_ptr<XRecordCapture> capture;  // guarded by installMutex

    [[nodiscard]] bool Enabled(HookEvent::Kind kind) const {
        return kind == HookEvent::Kind::Key ? keysEnabled.load() : buttonsEnabled.load();
    }
};

// The library's state. Destroyed when the library is unloaded, which stops a recording still
// running (the capture goes first, while the flags its thread reads still exist).
Hook& State() {
    static Hook hook;
    return hook;
}

RecordedInputHandler PostTo(const macros::HookWindow& window, std::shared_ptr<const platform::XkbKeyboardLayout> layout) {
    return [&hook = State(), window, layout = std::move(layout)](const RecordedInput& input) {
        const auto event = ToHookEvent(input, *layout);
        if (event && hook.Enabled(event->kind)) {
            window.post(window.context, macros::kHookEventMessage, event->wParam, event->lParam);
        }
    };
}

std::unique_ptr<XRecordCapture> StartCapture(const macros::HookWindow& window) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        platform::Trace("hook: no X display");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<const platform::XkbKeyboardLayout> layout = platform::XkbKeyboardLayout::FromDisplay(display, error);
    auto capture = layout ? XRecordCapture::Start(display, PostTo(window, std::move(layout)), error) : nullptr;
    if (!capture) {
        platform::Trace("hook: " + error);
    }
    return capture;
}

}  // namespace
}  // namespace orvex::hook

using orvex::hook::State;
namespace macros = orvex::macros;

// The mouse buttons are watched by the hook of installhook; this installs nothing and says
// whether that hook runs (1) or not (0).
HOOK_API int installmousehook(void) {
    auto& hook = State();
    const std::lock_guard lock(hook.installMutex);
    return hook.capture ? 1 : 0;
}

// Stops the posting of mouse-button events, like enablemousehook(0).
HOOK_API int removemousehook(void) {
    State().buttonsEnabled = false;
    return 1;
}

HOOK_API int enablemousehook(int enable) {
    State().buttonsEnabled = enable != 0;
    return 1;
}

HOOK_API int installhook(const macros::HookWindow* window) {
    auto& hook = State();
    const std::lock_guard lock(hook.installMutex);
    hook.capture.reset();
    hook.keysEnabled = false;
    hook.buttonsEnabled = false;
    if (window == nullptr || window->post == nullptr) {
        return 0;
    }
    hook.capture = orvex::hook::StartCapture(*window);
    return hook.capture ? 1 : 0;
}

// 1 when a hook was removed, 0 when none was installed.
HOOK_API int removehook(void) {
    auto& hook = State();
    const std::lock_guard lock(hook.installMutex);
    const bool installed = hook.capture != nullptr;
    hook.capture.reset();
    return installed ? 1 : 0;
}

HOOK_API int enablehook(int enable) {
    State().keysEnabled = enable != 0;
    return 1;
}

// Wheel events are never posted: 1 when asked to keep them off, 0 when asked to post them.
HOOK_API int mousewheelenable(int enable) { return enable == 0 ? 1 : 0; }

// The program calls the entries through these types.
static_assert(std::is_same_v<decltype(installmousehook), macros::InstallMouseHookFunction>);
static_assert(std::is_same_v<decltype(removemousehook), macros::RemoveMouseHookFunction>);
static_assert(std::is_same_v<decltype(enablemousehook), macros::EnableMouseHookFunction>);
static_assert(std::is_same_v<decltype(installhook), macros::InstallHookFunction>);
static_assert(std::is_same_v<decltype(removehook), macros::RemoveHookFunction>);
static_assert(std::is_same_v<decltype(enablehook), macros::EnableHookFunction>);
static_assert(std::is_same_v<decltype(mousewheelenable), macros::MouseWheelEnableFunction>);
