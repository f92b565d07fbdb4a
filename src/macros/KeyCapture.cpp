/*
 * Begin records the field's starting key and clears pressed_; Take turns hook key events into
 * outcomes; End reports whether the key changed.
 */
#include "macros/KeyCapture.h"

#include "macros/KeyTranslation.h"

namespace orvex::macros {

void KeyCapture::Begin(std::uint8_t key) {
    capturing_ = true;
    initialKey_ = key;
    key_ = key;
    pressed_.reset();
}

bool KeyCapture::End() {
    const bool changed = capturing_ && key_ != initialKey_;
    capturing_ = false;
    pressed_.reset();
    return changed;
}

// A key event: lParam 0 on press, not 0 on release.
KeyCapture::Result KeyCapture::Take(platform::WParam wParam, platform::LParam lParam) {
    // Virtual keys of 256 or more lie outside pressed_ and are ignored.
    if (!capturing_ || wParam >= pressed_.size()) {
        return {};
    }
    const bool released = lParam != 0;
    if (released && !pressed_.test(wParam)) {
        return {};
    }
    // Cancelling ends the capture, so the Escape release that follows is ignored.
    if (!released && wParam == kEscapeVirtualKey) {
        End();
        return {Outcome::Cancelled, initialKey_};
    }
    pressed_.set(wParam);
    key_ = UsageFromVirtualKey(static_cast<std::uint32_t>(wParam), layout_).usage;
    return {Outcome::Taken, key_};
}

}  // namespace orvex::macros
