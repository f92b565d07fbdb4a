#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "device/model/DeviceStatus.h"
#include "device/transport/BluetoothLink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/DriverLibraries.h"
#include "device/transport/QueueWorker.h"
#include "device/transport/ReportSender.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/ThreadQueue.h"

namespace orvex {

// The mouse's three channels as the program drives them, for programs without a window (the
// command-line tool, integration tests, benchmarks). The driver libraries and the Bluetooth
// stack post into a queue that a thread of the link works off: presence messages set the
// connection state and open or close the device, battery status brings the receiver's mouse
// online (or takes it offline while the cable is in), acknowledgements reach the sender. There is
// no receiver watchdog: an online receiver stays online for the life of the link. A Bluetooth
// mouse counts as connected once the link has registered for its notifications, so that the
// first report finds the channel ready.
class HeadlessLink {
public:
    // One message of a driver library, with what it decodes to (nothing for a dropped one).
    struct Event {
        TransportChannel channel = TransportChannel::None;
        platform::Message message;
        std::optional<StatusAction> action;
    };
    // Sees every message, on the link's thread, with the connection state after the link has
    // followed it.
    using Observer = std::function<void(const Event& event, const ConnectionMode& connection)>;

    // Time given to a device that has just appeared before it is opened.
    static constexpr std::chrono::milliseconds kAttachSettleTime{1000};
    // Time given to a Bluetooth mouse that has just appeared before the link registers for its
    // notifications.
    static constexpr std::chrono::milliseconds kBluetoothSettleTime{2000};

    // Loads both driver libraries from the program's folder and starts them, and follows the
    // Bluetooth mouse over bluetooth (whose stack the link must be the only one to hold). clock
    // paces the sender and the attach pauses.
    HeadlessLink(platform::Clock& clock, Observer observer, BluetoothSystem bluetooth = {});
    ~HeadlessLink();
    HeadlessLink(const HeadlessLink&) = delete;
    HeadlessLink& operator=(const HeadlessLink&) = delete;

    [[nodiscard]] const ConnectionMode& Connection() const { return connection_; }
    [[nodiscard]] ReportSender& Sender() { return sender_; }

    // Waits up to timeout (real time) until a channel takes reports: the cable attached, the
    // receiver attached with its mouse online, or the Bluetooth mouse connected. False when
    // none did.
    bool WaitForChannel(std::chrono::milliseconds timeout);
    // Waits up to timeout (real time) until condition holds for the connection state; it is
    // checked now and after every message the link has followed and shown to the observer.
    bool WaitUntil(const std::function<bool(const ConnectionMode&)>& condition, std::chrono::milliseconds timeout);

private:
    void Handle(const platform::Message& message);
    void FollowPresence(TransportChannel channel, bool attached);
    void FollowBattery();
    void FollowBluetoothPresence(bool present);
    void Follow(TransportChannel channel, const StatusAction& action);
    void UpdateAnyConnected();

    platform::Clock& clock_;
    // First: the monitors post into it until the libraries are closed.
    platform::ThreadQueue queue_;
    ConnectionMode connection_;
    DriverLibraries drivers_;
    // The stack goes after the link that registered with it.
    BluetoothSystem bluetoothSystem_;
    std::unique_ptr<BluetoothLink> bluetooth_;
    ReportSender sender_;
    Observer observer_;
    std::mutex changedMutex_;
    std::condition_variable changed_;
    // Last: the thread ends before the libraries and everything else it uses.
    QueueWorker thread_;
};

}  // namespace orvex
