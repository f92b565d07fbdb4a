/*
 * Tracks the device connection without a user interface, on a thread of its own. Driver messages,
 * Bluetooth status and Bluetooth presence are all posted into queue_, decoded by Handle and fed to
 * tracker_. The resulting effects are carried out through channels_ and the timer logic. Settle
 * and registration pauses block the thread, while the watchdog is a deadline checked between
 * messages. Other threads wait on changed_ for the connection to change, and each sender pause
 * catches the link up through CatchUp.
 */
#include "device/transport/HeadlessLink.h"

#include <algorithm>
#include <utility>

#include "device/transport/DriverLibraries.h"
#include "platform/ProgramPaths.h"

namespace orvex {
namespace {

// The link's own messages, beside those of the driver libraries.
constexpr platform::MessageId kBluetoothStatus = 1;    // wParam code word, lParam value
constexpr platform::MessageId kBluetoothPresence = 2;  // wParam 1 present, 0 absent
constexpr platform::MessageId kCatchUp = 3;            // wParam: the marker of CatchUp

}  // namespace

// After the pause, the sender blocks until the link's thread has handled the catch-up marker
// posted behind everything queued so far.
void HeadlessLink::SenderClock::SleepFor(Duration duration) {
    link_.clock_.SleepFor(duration);
    link_.CatchUp();
}

HeadlessLink::HeadlessLink(platform::Clock& clock, Observer observer, BluetoothSystem bluetooth)
    : clock_(clock),
      channels_(platform::ExecutableDirectory(), std::move(bluetooth), tracker_.Connection(), senderClock_,
                [this](const StatusMessage& message) {
                    // The status is split into its code word and value here, and Handle rebuilds
                    // it with FromWords.
                    queue_.Post({kBluetoothStatus, message.CodeWord(), message.Value()});
                }),
      observer_(std::move(observer)) {
    const DriverLibraries::Presence presence =
        channels_.StartDrivers([this](platform::MessageId id, platform::WParam wParam, platform::LParam lParam) {
            queue_.Post({id, wParam, lParam});
        });
    // A Bluetooth mouse listed now is followed as one that arrives, on the link's thread.
    Follow(tracker_.Start(presence.wired, presence.receiver, false));
    channels_.WatchDeviceInterfaces([this](platform::DeviceInterfaceEvent event, const std::string& name) {
        if (BluetoothLink::IsMouseInterface(name)) {
            // Only mouse interfaces are posted: 1 for an arrival, 0 for any other event.
            queue_.Post({kBluetoothPresence, event == platform::DeviceInterfaceEvent::Arrival ? 1U : 0U});
        }
    });
    if (channels_.BluetoothMouseListed()) {
        queue_.Post({kBluetoothPresence, 1});
    }
    // The thread starts last; messages posted earlier wait in the queue until Run takes them.
    thread_ = std::thread([this] { Run(); });
}

HeadlessLink::~HeadlessLink() {
    // Run returns once a wait yields no message and the queue reports it has ended.
    queue_.PostQuit();
    thread_.join();
}

bool HeadlessLink::TakesReports(const ConnectionMode& connection) {
    // For example, a receiver that is attached but offline (receiverOnline 0) is not enough unless
    // the wired channel is attached or Bluetooth is connected.
    return connection.wiredState == ConnectionMode::kAttached ||
           (connection.receiverState == ConnectionMode::kAttached && connection.receiverOnline != 0) ||
           connection.bleConnected != 0;
}

bool HeadlessLink::WaitForChannel(std::chrono::milliseconds timeout) { return WaitUntil(TakesReports, timeout); }

bool HeadlessLink::WaitUntil(const std::function<bool(const ConnectionMode&)>& condition,
                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(changedMutex_);
    // Returns false when the timeout passes and the condition is still false.
    return changed_.wait_for(lock, timeout, [&] { return condition(tracker_.Connection()); });
}

// Waits for the next message, or until the watchdog is due; a clock other than the real one only
// moves on with the sender's pauses, which catch the link up.
void HeadlessLink::Run() {
    // The first call, with an empty Event, reports the starting state before any message is
    // handled.
    if (observer_) {
        observer_(Event{}, tracker_.Connection());
    }
    while (true) {
        std::optional<platform::Message> message;
        if (watchdogDeadline_) {
            // An overdue deadline becomes a zero wait rather than a negative duration.
            message = queue_.WaitFor(std::max(*watchdogDeadline_ - clock_.Now(), platform::Clock::Duration::zero()));
        } else {
            message = queue_.Wait();
        }
        if (message) {
            Handle(*message);
        } else if (queue_.Ended()) {
            return;
        }
        ExpireWatchdogWhenDue();
        if (message && message->id == kCatchUp) {
            const std::lock_guard lock(changedMutex_);
            // Done is recorded only after Handle and the watchdog check, so CatchUp returns after
            // the marker's whole turn.
            catchUpsDone_ = message->wParam;
        }
        NotifyWaiters();
    }
}

void HeadlessLink::CatchUp() {
    std::unique_lock lock(changedMutex_);
    // Markers rise strictly under the lock, and ">=" lets a later marker release earlier waiters
    // too.
    const platform::WParam marker = ++catchUpsRequested_;
    queue_.Post({kCatchUp, marker});
    changed_.wait(lock, [&] { return catchUpsDone_ >= marker; });
}

void HeadlessLink::NotifyWaiters() {
    // Passing through the lock keeps a waiter from missing the change between its check and its
    // wait.
    {
        const std::lock_guard lock(changedMutex_);
    }
    changed_.notify_all();
}

void HeadlessLink::Handle(const platform::Message& message) {
    Event event{TransportChannel::None, message, std::nullopt};
    if (const std::optional<DriverMessage> driver = DecodeDriverMessage(message)) {
        event.channel = driver->channel;
        event.action = driver->action;
    } else if (message.id == kBluetoothStatus) {
        event.channel = TransportChannel::Bluetooth;
        event.action = DecodeBluetoothStatus(StatusMessage::FromWords(static_cast<std::uint16_t>(message.wParam),
                                                                      static_cast<std::uint16_t>(message.lParam)));
    } else if (message.id == kBluetoothPresence) {
        event.channel = TransportChannel::Bluetooth;
        event.action = DecodeHidPresence(message.wParam);
    } else {
        return;
    }
    // Only presence, battery and acknowledgement actions are acted on; any other action, or none,
    // just reaches the observer.
    if (const auto* presence = event.action ? std::get_if<PresenceChanged>(&*event.action) : nullptr) {
        if (event.channel == TransportChannel::Bluetooth) {
            Follow(presence->attached ? tracker_.OnBluetoothArrival() : tracker_.OnBluetoothRemoval());
        } else {
            Follow(tracker_.OnPresence(event.channel, presence->attached));
        }
    } else if (const auto* battery = event.action ? std::get_if<BatteryStatus>(&*event.action) : nullptr) {
        Follow(tracker_.OnBattery(event.channel, *battery));
    } else if (const auto* answer = event.action ? std::get_if<Acknowledgement>(&*event.action) : nullptr) {
        // An acknowledgement goes to the sender, not to the tracker.
        channels_.Sender().SetAcknowledged(answer->accepted);
    }
    if (observer_) {
        observer_(event, tracker_.Connection());
    }
}

// The page's indicators and the summary have no counterpart here.
void HeadlessLink::Follow(const PresenceEffects& effects) {
    // Channel effects come first, then the Bluetooth flush and registration, then the timers.
    // Follow-up effects recurse through Follow.
    channels_.Follow(effects);
    if (effects.bluetoothSubscribe) {
        channels_.FlushBluetooth();
        Follow(tracker_.OnBluetoothRegistered());
    }
    FollowTimers(effects);
}

// The settle and registration pauses are waited for here and now; the watchdog runs while the
// link waits for messages.
void HeadlessLink::FollowTimers(const PresenceEffects& effects) {
    // watchdogTimer is optional: true arms the deadline, false disarms it, and an empty value
    // leaves it unchanged.
    if (effects.watchdogTimer == true) {
        watchdogDeadline_ = clock_.Now() + ConnectionTracker::DurationOf(PresenceTimer::ReceiverWatchdog);
    } else if (effects.watchdogTimer == false) {
        watchdogDeadline_.reset();
    }
    // The wired pause runs before the receiver pause, and each one blocks the thread while new
    // messages queue up.
    for (const TransportChannel channel : {TransportChannel::Wired, TransportChannel::Receiver}) {
        const PresenceTimer settle =
            channel == TransportChannel::Wired ? PresenceTimer::WiredSettle : PresenceTimer::ReceiverSettle;
        if (effects.Timer(settle) == true) {
            clock_.SleepFor(ConnectionTracker::DurationOf(settle));
            Follow(tracker_.OnAttachSettled(channel));
        }
    }
    if (effects.bluetoothRegistrationTimer == true) {
        clock_.SleepFor(ConnectionTracker::DurationOf(PresenceTimer::BluetoothRegistration));
        Follow(tracker_.OnBluetoothRegistrationDue());
    }
}

void HeadlessLink::ExpireWatchdogWhenDue() {
    // If the resulting effects leave watchdogTimer empty, the past deadline stays, and the
    // watchdog fires again on the next turn after a zero wait.
    if (watchdogDeadline_ && clock_.Now() >= *watchdogDeadline_) {
        Follow(tracker_.OnWatchdogExpired());
    }
}

}  // namespace orvex
