/*
 * Exercises the bridge between the HID driver libraries and a platform window. DriverWindow gives
 * the driver a C-style window whose post callback, called with its own context, forwards to the
 * window handle. HidDriverLibrary and DriverLibraries are started against folders where the
 * libraries or their entry points are absent; they must report no device and post nothing.
 * DecodeDriverMessage turns a posted id and its two parameters into a channel and an optional
 * action. RecordingWindow stands in for the real window, so each test can read back exactly what
 * was posted, in order.
 */
#include "device/transport/HidDriverLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

#include "device/transport/DriverLibraries.h"
#include "device/transport/DriverWindow.h"
#include "platform/Window.h"

namespace orvex {
namespace {

using ::testing::ElementsAre;

using Posted = std::tuple<platform::MessageId, platform::WParam, platform::LParam>;

// A window that keeps what is posted to it; it has no timers.
class RecordingWindow final : public platform::WindowHandle {
public:
    // Appending keeps every post in arrival order, so ElementsAre checks both the values and their
    // sequence.
    void PostMessage(platform::MessageId id, platform::WParam wParam, platform::LParam lParam) override {
        posted.emplace_back(id, wParam, lParam);
    }
    void SetTimer(platform::TimerId, std::chrono::milliseconds) override {}
    void KillTimer(platform::TimerId) override {}
    void Close() override {}

    std::vector<Posted> posted;
};

TEST(DriverWindow, TheDriversPostReachesTheWindow) {
    auto window = std::make_shared<RecordingWindow>();
    const DriverWindow bridge(PostingTo(window));
    const HidDriverWindow* cWindow = bridge.CWindow();
    // The values pass through the C callback untouched: the window sees 1537, 0x4086 and 0x3A01
    // exactly as the driver gave them.
    cWindow->post(cWindow->context, 1537, 0x4086, 0x3A01);
    cWindow->post(cWindow->context, 1540, 1, 0);
    EXPECT_THAT(window->posted, ElementsAre(Posted{1537, 0x4086, 0x3A01}, Posted{1540, 1, 0}));
}

// A library that is missing, or lacks the entry points, leaves its channel without a device.
TEST(HidDriverLibrary, WithoutTheLibraryOrItsEntriesEveryCallIsSkipped) {
    // ORVEX_OUTPUT_DIR is a macro, so the folder holding the built libraries is fixed when the
    // test is compiled.
    const std::filesystem::path folder = ORVEX_OUTPUT_DIR;
    std::vector<std::unique_ptr<HidDriverLibrary>> libraries;
    libraries.push_back(std::make_unique<HidDriverLibrary>(platform::SharedLibrary::Load(folder / "missing.so")));
    // This one loads, but by the premise above it lacks the entry points, so both libraries must
    // behave alike.
    libraries.push_back(std::make_unique<HidDriverLibrary>(platform::SharedLibrary::Load(folder / "orvex_sample.so")));
    for (const auto& library : libraries) {
        auto window = std::make_shared<RecordingWindow>();
        EXPECT_FALSE(library->Start(kReceiverDriverIds, PostingTo(window)));
        const std::uint8_t report[] = {0x0C, 0x0A, 0x01};
        EXPECT_FALSE(library->SetFeature(report));
        // Closing must be harmless on a library that never started, and neither call may post
        // anything.
        library->CloseFeatureDevice();
        library->CloseDevMonitor();
        EXPECT_TRUE(window->posted.empty());
    }
}

TEST(DriverLibraries, MissingLibrariesStartWithNoDevice) {
    const std::filesystem::path folder = ORVEX_OUTPUT_DIR;
    DriverLibraries libraries(folder / "no-libraries");
    auto window = std::make_shared<RecordingWindow>();
    const DriverLibraries::Presence presence = libraries.Start(PostingTo(window));
    EXPECT_FALSE(presence.wired);
    EXPECT_FALSE(presence.receiver);
}

struct DriverMessageCase {
    platform::Message message;
    std::optional<DriverMessage> expected;
};

// Which library sent a message, and what it says: only the low word of each parameter of a data
// message counts; a presence message knows 1 and 0.
TEST(DriverMessages, DecodeByLibraryAndKind) {
    using Channel = TransportChannel;
    // Worked rows: 0x3A01 has low byte 0x01 and high byte 0x3A, giving BatteryStatus{1, 58}. For
    // 0x1'4086 only the low word 0x4086 counts, and lParam -1 has low word 0xFFFF, giving 0xFF
    // twice. An unknown kind 0x9086 or a presence value of 3 keeps the channel but has no action,
    // while id 1541 decodes to nothing at all.
    const DriverMessageCase cases[] = {
        {{1537, 0x4086, 0x3A01}, DriverMessage{Channel::Receiver, BatteryStatus{1, 58}}},
        {{1539, 0x1'4086, -1}, DriverMessage{Channel::Wired, BatteryStatus{0xFF, 0xFF}}},
        {{1539, 0x7F00, 2}, DriverMessage{Channel::Wired, PresenceChanged{false}}},
        {{1537, 0x7F00, 3}, DriverMessage{Channel::Receiver, std::nullopt}},
        {{1537, 0x9086, 3}, DriverMessage{Channel::Receiver, std::nullopt}},
        {{1538, 1, 0}, DriverMessage{Channel::Receiver, PresenceChanged{true}}},
        {{1540, 0, 0}, DriverMessage{Channel::Wired, PresenceChanged{false}}},
        {{1540, 2, 0}, DriverMessage{Channel::Wired, std::nullopt}},
        {{1541, 1, 0}, std::nullopt},
    };
    // ASSERT_EQ ends the whole test on a mismatch, so the row.expected dereferences below run only
    // when both sides hold a value.
    for (const DriverMessageCase& row : cases) {
        const std::optional<DriverMessage> decoded = DecodeDriverMessage(row.message);
        ASSERT_EQ(decoded.has_value(), row.expected.has_value()) << row.message.id;
        if (decoded) {
            EXPECT_EQ(decoded->channel, row.expected->channel) << row.message.id;
            EXPECT_EQ(decoded->action, row.expected->action) << row.message.id << " " << row.message.wParam;
        }
    }
}

}  // namespace
}  // namespace orvex
