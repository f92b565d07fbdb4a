// The driver libraries' monitor thread, built into the test against the fake hidapi: how it
// learns of the device coming and going, from a device-event source the test fires itself or
// by enumerating on a timer where there is none, and how promptly it stops.

#include <sys/eventfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "drivers/hiddriver/DeviceEvents.h"
#include "drivers/hiddriver/DeviceMonitor.h"
#include "support/PostedMessages.h"
#include "support/ScopedEnvironment.h"
#include "support/SimulatedMouse.h"
#include "support/TempDir.h"

namespace orvex {
namespace {

constexpr std::uint32_t kWiredData = 1539;
constexpr std::uint32_t kWiredPresence = 1540;
constexpr hiddriver::DeviceId kWiredMouse{0x1D57, 0x2056};

using test::Posted;
using test::PostedMessages;

// Device events the test makes: the monitor waits on an eventfd that Fire makes readable.
class FiredEvents final : public hiddriver::DeviceEvents {
public:
    explicit FiredEvents(int descriptor) : descriptor_(descriptor) {}
    [[nodiscard]] int Descriptor() const override { return descriptor_; }
    void Drain() override {
        std::uint64_t count = 0;
        static_cast<void>(::read(descriptor_, &count, sizeof count));
    }

private:
    const int descriptor_;
};

class DeviceMonitorTest : public ::testing::Test {
protected:
    ~DeviceMonitorTest() override { ::close(events_); }

    // Starts the monitor of the wired channel; with events, they come from Fire only.
    void Start(const char* channels, bool withEvents) {
        mouse_.emplace(channels);
        std::unique_ptr<hiddriver::DeviceEvents> events;
        if (withEvents) {
            events = std::make_unique<FiredEvents>(events_);
        }
        monitor_ = std::make_unique<hiddriver::DeviceMonitor>(
            kWiredMouse, hiddriver::MonitorTarget{window_.Window<HidDriverWindow>(), kWiredData, kWiredPresence},
            std::move(events));
    }

    void Fire() const {
        const std::uint64_t one = 1;
        ASSERT_EQ(::write(events_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }

    void TearDown() override {
        monitor_.reset();
        mouse_.reset();
    }

    std::string Control(const std::string& command) const { return mouse_->Control(command); }

    const int events_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::optional<test::SimulatedMouse> mouse_;
    PostedMessages window_;
    std::unique_ptr<hiddriver::DeviceMonitor> monitor_;
};

// The device is looked for when an event says that a device came or went. Once the monitor reads
// the device, its removal shows in the failing read, with no event needed.
TEST_F(DeviceMonitorTest, DeviceEventsBringArrivalAndRemoval) {
    Start("", true);
    const Posted attached{kWiredPresence, 1, 0};

    ASSERT_EQ(Control("plug wired"), "ok");
    Fire();
    ASSERT_TRUE(window_.WaitFor(attached));
    ASSERT_EQ(Control("battery 58"), "ok");
    ASSERT_TRUE(window_.WaitUntil([](const Posted& posted) { return posted.message == kWiredData; }));

    ASSERT_EQ(Control("unplug wired"), "ok");
    ASSERT_TRUE(window_.WaitFor({kWiredPresence, 0, 0}));
    ASSERT_EQ(Control("plug wired"), "ok");
    Fire();
    EXPECT_TRUE(window_.WaitUntil([&attached, seen = 0](const Posted& posted) mutable {
        return posted == attached && ++seen == 2;
    }));
}

// Without a udev daemon there are no device events: the monitor enumerates on its timer.
TEST_F(DeviceMonitorTest, WithoutDeviceEventsTheDeviceIsFoundByEnumeration) {
    Start("", false);
    ASSERT_EQ(Control("plug wired"), "ok");
    EXPECT_TRUE(window_.WaitFor({kWiredPresence, 1, 0}));
    ASSERT_EQ(Control("unplug wired"), "ok");
    EXPECT_TRUE(window_.WaitFor({kWiredPresence, 0, 0}));
}

// The monitor sleeps in a read of the quiet device or in the wait for a device event; stopping
// interrupts either.
TEST_F(DeviceMonitorTest, StoppingInterruptsTheBlockingWaits) {
    for (const char* channels : {"wired", ""}) {
        SCOPED_TRACE(channels);
        Start(channels, true);
        std::future<void> stopping = std::async(std::launch::async, [this] { monitor_.reset(); });
        EXPECT_EQ(stopping.wait_for(PostedMessages::kPatience), std::future_status::ready);
        mouse_.reset();
    }
}

TEST(DeviceEvents, UdevIsFollowedOnlyWhereItsDaemonRuns) {
    const test::TempDir folder;
    const std::filesystem::path control = folder.path() / "control";
    EXPECT_EQ(hiddriver::OpenUdevHidrawEvents(control), nullptr);

    std::ofstream(control).put('\n');
    const std::unique_ptr<hiddriver::DeviceEvents> events = hiddriver::OpenUdevHidrawEvents(control);
    ASSERT_NE(events, nullptr);
    EXPECT_GE(events->Descriptor(), 0);
}

TEST(DeviceEvents, TheVirtualMouseIsFollowedByEnumeration) {
    const test::ScopedEnvironmentVariable simulated("ORVEX_SIM", "wired");
    EXPECT_EQ(hiddriver::OpenSystemDeviceEvents(), nullptr);
}

}  // namespace
}  // namespace orvex
