#pragma once

#include <bitset>
#include <cstdint>

#include "platform/KeyboardLayout.h"
#include "platform/Message.h"

namespace orvex::macros {

// The key that ends a capture, as a virtual key.
inline constexpr platform::WParam kEscapeVirtualKey = 0x1B;

// What a key field (a macro action's key, a shortcut's key) takes from the hook's events
// (message 1034) while it has the focus. Each key names the field's key, presses and releases
// alike, so the last key event wins and a modifier pressed alone is the key itself. A key is the
// field's alone and taken once:
//   - a release whose press came before the capture began is not taken (the Tab that moved the
//     focus into the field, the Shift of a Shift+Tab);
//   - Escape pressed ends the capture and gives back the key the field had when it began;
//   - once the capture has ended, events still on their way are not taken.
class KeyCapture {
public:
    enum class Outcome : std::uint8_t {
        Ignored,    // not taken
        Taken,      // key is the field's key now
        Cancelled,  // Escape: the capture has ended, key is the one it began with
    };
    struct Result {
        Outcome outcome = Outcome::Ignored;
        std::uint8_t key = 0;  // a keyboard usage, 0 for a key without one
    };

    explicit KeyCapture(const platform::KeyboardLayout& layout) : layout_(layout) {}

    // The field gained the focus showing key.
    void Begin(std::uint8_t key);
    // The field lost the focus: true when the capture took a key other than the one it began with.
    bool End();
    [[nodiscard]] bool IsCapturing() const { return capturing_; }

    Result Take(platform::WParam wParam, platform::LParam lParam);

private:
    const platform::KeyboardLayout& layout_;
    bool capturing_ = false;
    std::uint8_t initialKey_ = 0;
    std::uint8_t key_ = 0;
    // The virtual keys pressed since the capture began.
    std::bitset<256> pressed_;
};

}  // namespace orvex::macros
