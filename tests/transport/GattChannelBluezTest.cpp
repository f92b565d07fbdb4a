// The channel on the system's Bluetooth stack, talking to a BlueZ of the test's own on a private
// system bus.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "device/transport/GattChannel.h"
#include "platform/linux/BluezBluetoothLe.h"
#include "sim/bluez/MockBluez.h"
#include "support/PrivateSystemBus.h"

namespace orvex {
namespace {

class GattChannelBluezTest : public ::testing::Test {
protected:
    GattChannelBluezTest() { channel_.SetPatterns(GattChannel::kMouseVidPattern, GattChannel::kMousePidPattern); }

    // The status messages received once there are count of them, or after waiting too long.
    std::vector<std::uint16_t> WaitForStatuses(std::size_t count) {
        std::unique_lock lock(mutex_);
        received_.wait_for(lock, std::chrono::seconds(10), [&] { return codeWords_.size() >= count; });
        return codeWords_;
    }

    test::PrivateSystemBus bus_;
    sim::MockBluez bluez_{bus_.Address()};
    std::unique_ptr<platform::BluetoothLe> stack_ = platform::ConnectSystemBluetooth();
    std::mutex mutex_;
    std::condition_variable received_;
    std::vector<std::uint16_t> codeWords_;
    GattChannel channel_{*stack_, [this](const StatusMessage& message) {
                             const std::lock_guard lock(mutex_);
                             codeWords_.push_back(message.CodeWord());
                             received_.notify_all();
                         }};
};

// The new registration joins the session of the one it replaces instead of losing it with it.
TEST_F(GattChannelBluezTest, ASecondSubscriptionKeepsTheMouseNotifying) {
    channel_.Subscribe();
    channel_.Subscribe();

    EXPECT_TRUE(bluez_.Activity().notifying);
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 0);
    bluez_.WithMouse([](sim::VirtualMouse& mouse) { mouse.SelectDpiStage(3); });
    EXPECT_THAT(WaitForStatuses(1), ::testing::ElementsAre(0x1086)) << "once, to the one registration held";

    channel_.Unsubscribe();
    EXPECT_FALSE(bluez_.Activity().notifying);
    EXPECT_EQ(bluez_.Activity().stopNotifyCount, 1);
}

}  // namespace
}  // namespace orvex
