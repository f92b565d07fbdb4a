/*
 * Builds the layout once on first use under std::call_once, so threads racing for the first use
 * wait for a single build; a null build falls back to NoKeyboardLayout.
 */
#include "platform/DeferredKeyboardLayout.h"

#include "platform/Trace.h"

namespace orvex::platform {

const KeyboardLayout& DeferredKeyboardLayout::Layout() const {
    std::call_once(built_, [this] {
        layout_ = build_();
        if (layout_ == nullptr) {
            Trace("no keyboard layout could be built; keys are named without one");
            layout_ = std::make_unique<NoKeyboardLayout>();
        }
    });
    return *layout_;
}

}  // namespace orvex::platform
