#pragma once

#include "macros/HookFunctionTable.h"

namespace orvex::toolkit {
class WindowImplBase;
}

namespace orvex::ui {

// The key capture of a key field (the shortcut dialog's and the macro editor's): started when
// the field gains the focus, stopped when it loses it or its window ends. While it runs, the
// keys pressed in the field's window reach the field as its "keydown" and "keyup"; the hook
// library's capture of the whole desktop, which delivers message 1034 to the window, joins here.
class KeyCapture {
public:
    explicit KeyCapture(const macros::HookFunctionTable& hookTable) : hookTable_(hookTable) {}
    KeyCapture(const KeyCapture&) = delete;
    KeyCapture& operator=(const KeyCapture&) = delete;

    void Start(toolkit::WindowImplBase& window);
    void Stop();
    [[nodiscard]] bool Running() const { return running_; }
    // Whether a key event of the window itself is taken: while the capture runs.
    [[nodiscard]] bool TakesWindowKeys() const { return running_; }

private:
    const macros::HookFunctionTable& hookTable_;
    bool running_ = false;
};

}  // namespace orvex::ui
