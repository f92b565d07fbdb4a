#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/KeyboardLayout.h"

namespace orvex::platform {

// A keyboard layout built on its first use rather than at start-up: compiling the keymap costs
// time and memory before the first frame, and many sessions never name a key. Where the build
// gives nothing, keys are named as with NoKeyboardLayout.
class DeferredKeyboardLayout final : public KeyboardLayout {
public:
    using Build = std::function<std::unique_ptr<KeyboardLayout>()>;

    explicit DeferredKeyboardLayout(Build build) : build_(std::move(build)) {}

    [[nodiscard]] std::uint32_t ScanCodeOfVirtualKey(std::uint32_t virtualKey) const override {
        return Layout().ScanCodeOfVirtualKey(virtualKey);
    }
    [[nodiscard]] std::uint32_t VirtualKeyOfScanCode(std::uint32_t scanCode) const override {
        return Layout().VirtualKeyOfScanCode(scanCode);
    }
    [[nodiscard]] std::uint32_t NumLockVirtualKeyOfScanCode(std::uint32_t scanCode) const override {
        return Layout().NumLockVirtualKeyOfScanCode(scanCode);
    }
    [[nodiscard]] std::string CharactersOfVirtualKey(std::uint32_t virtualKey) const override {
        return Layout().CharactersOfVirtualKey(virtualKey);
    }

private:
    const KeyboardLayout& Layout() const;

    Build build_;
    mutable std::once_flag built_;
    mutable std::unique_ptr<KeyboardLayout> layout_;
};

}  // namespace orvex::platform
