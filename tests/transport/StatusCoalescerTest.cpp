#include "device/transport/StatusCoalescer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <optional>
#include <vector>

namespace orvex {
namespace {

using ::testing::ElementsAreArray;
using platform::Message;

constexpr platform::MessageId kReceiverData = 1537;
constexpr platform::MessageId kReceiverPresence = 1538;
constexpr platform::MessageId kWiredData = 1539;
constexpr platform::MessageId kBluetoothData = 1543;
constexpr platform::MessageId kWaiting = 1544;

// Code words: marker 0x86, kind in the high byte.
constexpr platform::WParam kDpiStage = 0x1086;
constexpr platform::WParam kPollingRate = 0x2086;
constexpr platform::WParam kBattery = 0x4086;
constexpr platform::WParam kAcknowledgement = 0x5086;
constexpr platform::WParam kLightEffect = 0x7086;
constexpr platform::WParam kPresenceWord = 0x7F00;

// A message as the window's handler sees it.
struct Handled {
    platform::MessageId id = 0;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
    bool operator==(const Handled&) const = default;
};

void PrintTo(const Handled& message, std::ostream* out) {
    *out << message.id << " " << std::hex << message.wParam << " " << std::dec << message.lParam;
}

// The coalescer in front of a queue that stands for the window's: what it forwards waits there
// until the test handles it, as the window's thread would, taking each waiting value.
class StatusCoalescerTest : public ::testing::Test {
protected:
    // Handles every queued message: the messages as the window's handler sees them.
    std::vector<Handled> HandleQueued() {
        std::vector<Handled> handled;
        while (!queue_.empty()) {
            const Message message = queue_.front();
            queue_.pop_front();
            if (message.id != kWaiting) {
                handled.push_back({message.id, message.wParam, message.lParam});
            } else if (const std::optional<Message> status = coalescer_.Take(message.lParam)) {
                handled.push_back({status->id, status->wParam, status->lParam});
            }
        }
        return handled;
    }

    std::deque<Message> queue_;
    StatusCoalescer coalescer_{{kReceiverData, kWiredData, kBluetoothData}, kWaiting,
                               [this](platform::MessageId id, platform::WParam wParam, platform::LParam lParam) {
                                   queue_.push_back({id, wParam, lParam});
                               }};
};

// A mouse flooding its status before the window's thread runs: one queued message per channel
// and kind, whatever the number of statuses, and the last value of each kind is handled.
TEST_F(StatusCoalescerTest, AFloodLeavesOneQueuedMessagePerKindAndTheLastValueOfEachWins) {
    constexpr int kFlood = 100000;
    for (int status = 0; status < kFlood; ++status) {
        coalescer_.Post({kReceiverData, kBattery, status % 101 << 8 | 1});
        coalescer_.Post({kReceiverData, kDpiStage, 1 + status % 8});
        coalescer_.Post({kWiredData, kBattery, status % 101 << 8 | 3});
        coalescer_.Post({kBluetoothData, kLightEffect, (status % 16) << 4});
    }
    coalescer_.Post({kReceiverData, kPollingRate, 4});

    EXPECT_EQ(queue_.size(), 5u);
    constexpr int kLast = kFlood - 1;
    EXPECT_THAT(HandleQueued(), ElementsAreArray<Handled>({{kReceiverData, kBattery, kLast % 101 << 8 | 1},
                                                           {kReceiverData, kDpiStage, 1 + kLast % 8},
                                                           {kWiredData, kBattery, kLast % 101 << 8 | 3},
                                                           {kBluetoothData, kLightEffect, (kLast % 16) << 4},
                                                           {kReceiverData, kPollingRate, 4}}));

    // Once handled, the next status of a kind is queued again.
    coalescer_.Post({kReceiverData, kBattery, 0x3A01});
    EXPECT_THAT(HandleQueued(), ElementsAreArray<Handled>({{kReceiverData, kBattery, 0x3A01}}));
}

// Acknowledgements and presence count one by one: none is dropped, and none is overtaken by a
// value posted after it. Only a value superseded before anything else came is dropped.
TEST_F(StatusCoalescerTest, AcknowledgementsAndPresenceAreNeverDroppedAndKeepTheirOrder) {
    const std::vector<Message> posted{
        {kReceiverData, kBattery, 0x5001},
        {kReceiverData, kAcknowledgement, 0},
        {kReceiverData, kAcknowledgement, 0},
        {kReceiverData, kBattery, 0x5101},  // superseded by the next
        {kReceiverData, kBattery, 0x5201},
        {kReceiverData, kAcknowledgement, 1},
        {kReceiverData, kBattery, 0x5301},
        {kReceiverData, kPresenceWord, 2},
        {kReceiverPresence, 1, 0},
        {kReceiverData, kPresenceWord, 3},  // neither attach nor detach: a value like any other
        {kReceiverData, kPresenceWord, 4},
        {kReceiverData, kBattery, 0x5401},
    };
    for (const Message& message : posted) {
        coalescer_.Post(message);
    }

    EXPECT_THAT(HandleQueued(), ElementsAreArray<Handled>({{kReceiverData, kBattery, 0x5001},
                                                           {kReceiverData, kAcknowledgement, 0},
                                                           {kReceiverData, kAcknowledgement, 0},
                                                           {kReceiverData, kBattery, 0x5201},
                                                           {kReceiverData, kAcknowledgement, 1},
                                                           {kReceiverData, kBattery, 0x5301},
                                                           {kReceiverData, kPresenceWord, 2},
                                                           {kReceiverPresence, 1, 0},
                                                           {kReceiverData, kPresenceWord, 4},
                                                           {kReceiverData, kBattery, 0x5401}}));
}

TEST_F(StatusCoalescerTest, ATicketIsTakenOnceAndAnUnknownOneFindsNothing) {
    coalescer_.Post({kWiredData, kBattery, 0x3A01});
    const platform::LParam ticket = queue_.front().lParam;
    EXPECT_TRUE(coalescer_.Take(ticket).has_value());
    EXPECT_FALSE(coalescer_.Take(ticket).has_value());
    EXPECT_FALSE(coalescer_.Take(ticket + 1).has_value());
}

}  // namespace
}  // namespace orvex
