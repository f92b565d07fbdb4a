#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "device/model/DeviceStatus.h"
#include "device/transport/GattChannel.h"
#include "device/transport/QueueWorker.h"
#include "device/transport/ReportChannels.h"
#include "platform/BluetoothLe.h"
#include "platform/ThreadQueue.h"

namespace orvex {

// What the program needs of the system for the Bluetooth LE mouse.
struct BluetoothSystem {
    // Null where the program has no Bluetooth channel.
    std::shared_ptr<platform::BluetoothLe> stack;
    // Whether the mouse is listed as a HID device, for the presence at start-up; nothing when the
    // HID enumeration cannot start.
    std::function<std::optional<bool>()> mouseListed;
};

// The Bluetooth LE mouse as the presence logic drives it: the GATT channel that the sender
// writes to, and a thread of the link's own on which the channel subscribes to the mouse's
// notifications and unsubscribes again, since both talk to the mouse and the caller (the
// user-interface thread) must not wait for it. Requests run in the order they were made.
class BluetoothLink {
public:
    // The Bluetooth mouse's HID identifiers; its interfaces' names carry them as the channel's
    // patterns.
    static constexpr std::uint16_t kVendorId = 0x045E;
    static constexpr std::uint16_t kProductId = 0x0086;

    // Told on the link's thread after each registration for the mouse's notifications.
    using Subscribed = std::function<void()>;

    // onStatus gets every status message the mouse notifies, on a thread of the stack.
    BluetoothLink(platform::BluetoothLe& stack, GattChannel::StatusHandler onStatus, Subscribed onSubscribed = {});
    // Requests still waiting are done first.
    ~BluetoothLink();
    BluetoothLink(const BluetoothLink&) = delete;
    BluetoothLink& operator=(const BluetoothLink&) = delete;

    [[nodiscard]] BluetoothReportChannel& Channel() { return channel_; }

    // The mouse is present: the channel looks for its interfaces from now on. Absent: it stops
    // doing so at once, and the notification registration is removed on the link's thread.
    void SetMousePresent(bool present);
    // Registers for the mouse's notifications, on the link's thread, and then tells onSubscribed.
    void RequestSubscription();
    // Waits until the requests made before it are done. For callers that need the outcome and
    // may wait for the mouse (the command-line tool, tests); never the user-interface thread.
    void Flush();

    // True when a device interface name belongs to the Bluetooth mouse: it holds both
    // identifiers, in any case.
    [[nodiscard]] static bool IsMouseInterface(std::string_view name);

private:
    void Handle(const platform::Message& message);

    GattChannel channel_;
    Subscribed onSubscribed_;
    platform::ThreadQueue requests_;
    // Flush markers: the last one posted and the last one the thread reached.
    std::mutex flushMutex_;
    std::condition_variable flushed_;
    platform::WParam flushesRequested_ = 0;
    platform::WParam flushesDone_ = 0;
    // Last: the thread ends before the channel it uses.
    QueueWorker thread_;
};

}  // namespace orvex
