#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "device/model/DeviceStatus.h"
#include "device/transport/BluetoothLink.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ConnectionTracker.h"
#include "device/transport/MouseChannels.h"
#include "device/transport/ReportSender.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/ThreadQueue.h"

namespace orvex {

// The mouse's three channels as the program drives them, for programs without a window (the
// command-line tool, integration tests, benchmarks). The driver libraries and the Bluetooth
// stack post into a queue that a thread of the link works off, feeding the ConnectionTracker as
// the window does; the link carries out what it answers. Where the window runs timers, the link
// waits on its clock: a cable, receiver or Bluetooth mouse that has just appeared is waited for
// on the link's thread (messages meanwhile wait in the queue), and the receiver's watchdog runs
// while the link waits for messages. A Bluetooth mouse counts as connected once the link has
// registered for its notifications, so that the first report finds the channel ready.
class HeadlessLink {
public:
    // One message of a driver library or the Bluetooth mouse, with what it decodes to (nothing for
    // a dropped one).
    struct Event {
        TransportChannel channel = TransportChannel::None;
        platform::Message message;
        std::optional<StatusAction> action;

        // The first event an observer sees: no message yet, the state as the link started.
        [[nodiscard]] bool AtStart() const { return channel == TransportChannel::None; }
    };
    // Sees the state at start (an event AtStart), then every message, on the link's thread, with
    // the connection state after the link has followed it.
    using Observer = std::function<void(const Event& event, const ConnectionMode& connection)>;

    // Loads both driver libraries from the program's folder and starts them, and follows the
    // Bluetooth mouse over bluetooth (whose device interfaces only the link may watch). clock
    // paces the sender and the link's waits.
    HeadlessLink(platform::Clock& clock, Observer observer, BluetoothSystem bluetooth = {});
    ~HeadlessLink();
    HeadlessLink(const HeadlessLink&) = delete;
    HeadlessLink& operator=(const HeadlessLink&) = delete;

    [[nodiscard]] const ConnectionMode& Connection() const { return tracker_.Connection(); }
    // Sends from any thread but the link's. Its pauses pass through the link: once one is over,
    // the watchdog has expired if its time has come, before the sender decides again.
    [[nodiscard]] ReportSender& Sender() { return channels_.Sender(); }

    // Whether a channel takes reports: the cable attached, the receiver attached with its mouse
    // online, or the Bluetooth mouse connected.
    [[nodiscard]] static bool TakesReports(const ConnectionMode& connection);
    // Waits up to timeout (real time) until a channel takes reports. False when none did.
    bool WaitForChannel(std::chrono::milliseconds timeout);
    // Waits up to timeout (real time) until condition holds for the connection state; it is
    // checked now and after every message the link has followed and shown to the observer.
    bool WaitUntil(const std::function<bool(const ConnectionMode&)>& condition, std::chrono::milliseconds timeout);

private:
    // The clock the sender pauses on.
    class SenderClock final : public platform::Clock {
    public:
        explicit SenderClock(HeadlessLink& link) : link_(link) {}
        [[nodiscard]] TimePoint Now() const override { return link_.clock_.Now(); }
        void SleepFor(Duration duration) override;

    private:
        HeadlessLink& link_;
    };

    void Run();
    void Handle(const platform::Message& message);
    void Follow(const PresenceEffects& effects);
    void FollowTimers(const PresenceEffects& effects);
    void ExpireWatchdogWhenDue();
    // Waits until the link's thread has seen the clock's time now.
    void CatchUp();
    void NotifyWaiters();

    platform::Clock& clock_;
    SenderClock senderClock_{*this};
    // First: the monitors post into it until the libraries are closed.
    platform::ThreadQueue queue_;
    ConnectionTracker tracker_{ConnectionTracker::Options{.bluetoothConnectsWhenRegistered = true}};
    // When the receiver's watchdog expires, on the clock, while it runs; the link's thread only.
    std::optional<platform::Clock::TimePoint> watchdogDeadline_;
    MouseChannels channels_;
    Observer observer_;
    std::mutex changedMutex_;
    std::condition_variable changed_;
    // Catch-up markers: the last one posted and the last one the thread reached.
    platform::WParam catchUpsRequested_ = 0;
    platform::WParam catchUpsDone_ = 0;
    // Last: the thread ends before the channels and everything else it uses.
    std::thread thread_;
};

}  // namespace orvex
