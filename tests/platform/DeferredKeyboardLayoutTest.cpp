/*
 * Checks that DeferredKeyboardLayout runs its factory only when a lookup first needs the layout,
 * runs it once, and forwards each lookup to what it built. A factory that gives null must leave
 * lookups answering 0 or an empty string. OneKeyLayout is the smallest layout that makes the
 * forwarding visible.
 */
#include "platform/DeferredKeyboardLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvex::platform {
namespace {

// A layout with one key: the A position (scan code 0x1E) gives virtual key 'A', typing "q".
class OneKeyLayout final : public KeyboardLayout {
public:
    [[nodiscard]] std::uint32_t ScanCodeOfVirtualKey(std::uint32_t virtualKey) const override {
        return virtualKey == 'A' ? 0x1E : 0;
    }
    [[nodiscard]] std::uint32_t VirtualKeyOfScanCode(std::uint32_t scanCode) const override {
        return scanCode == 0x1E ? 'A' : 0;
    }
    [[nodiscard]] std::uint32_t NumLockVirtualKeyOfScanCode(std::uint32_t scanCode) const override {
        return VirtualKeyOfScanCode(scanCode);
    }
    [[nodiscard]] std::string CharactersOfVirtualKey(std::uint32_t virtualKey) const override {
        return virtualKey == 'A' ? "q" : "";
    }
};

TEST(DeferredKeyboardLayout, BuildsTheLayoutOnceAtItsFirstUse) {
    int builds = 0;
    const DeferredKeyboardLayout layout([&builds] {
        ++builds;
        return std::make_unique<OneKeyLayout>();
    });
    // Construction alone must not build anything.
    EXPECT_EQ(builds, 0);

    EXPECT_EQ(layout.ScanCodeOfVirtualKey('A'), 0x1Eu);
    EXPECT_EQ(layout.VirtualKeyOfScanCode(0x1E), static_cast<std::uint32_t>('A'));
    EXPECT_EQ(layout.CharactersOfVirtualKey('A'), "q");
    // Three lookups lead to one build, because the layout is kept after the first.
    EXPECT_EQ(builds, 1);
}

TEST(DeferredKeyboardLayout, NamesKeysWithoutALayoutWhenNoneCanBeBuilt) {
    const DeferredKeyboardLayout layout([] { return std::unique_ptr<KeyboardLayout>(); });
    EXPECT_EQ(layout.ScanCodeOfVirtualKey('A'), 0u);
    EXPECT_EQ(layout.VirtualKeyOfScanCode(0x1E), 0u);
    EXPECT_EQ(layout.CharactersOfVirtualKey('A'), "");
}

}  // namespace
}  // namespace orvex::platform
