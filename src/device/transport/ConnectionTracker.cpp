/*
 * Implements the presence state machine. Each event handler updates the ConnectionMode and returns
 * the PresenceEffects for the owner to carry out. A cable or receiver attach sets a pending flag
 * and a settle timer (OnPresence), and Attach runs only when OnAttachSettled finds the flag still
 * set; a detach goes straight to Detach. Battery statuses and watchdog expiry drive receiverOnline
 * and the sleep label. The Bluetooth mouse connects either on presence or after
 * OnBluetoothRegistered, depending on the options. Attach, Detach and ConnectBluetooth all end in
 * Publish, which updates anyConnected unless another channel still holds the mouse.
 */
#include "device/transport/ConnectionTracker.h"

#include <utility>

#include "device/model/ApplyEngine.h"

namespace orvex {

// The trailing nullopt is reached only for a value outside the enumerators.
std::optional<bool> PresenceEffects::Timer(PresenceTimer timer) const {
    switch (timer) {
        case PresenceTimer::WiredSettle: return wiredSettleTimer;
        case PresenceTimer::ReceiverSettle: return receiverSettleTimer;
        case PresenceTimer::ReceiverWatchdog: return watchdogTimer;
        case PresenceTimer::BluetoothRegistration: return bluetoothRegistrationTimer;
    }
    return std::nullopt;
}

std::optional<bool> PresenceEffects::Indicator(TransportChannel channel) const {
    switch (channel) {
        case TransportChannel::Wired: return wiredIndicator;
        case TransportChannel::Receiver: return receiverIndicator;
        case TransportChannel::Bluetooth: return bluetoothIndicator;
        case TransportChannel::None: break;
    }
    return std::nullopt;
}

// Both settle timers share kAttachSettleTime (1000 ms); the watchdog takes its interval from
// ApplyEngine.
std::chrono::milliseconds ConnectionTracker::DurationOf(PresenceTimer timer) {
    switch (timer) {
        case PresenceTimer::WiredSettle:
        case PresenceTimer::ReceiverSettle: return kAttachSettleTime;
        case PresenceTimer::ReceiverWatchdog: return ApplyEngine::kReceiverWatchdogInterval;
        case PresenceTimer::BluetoothRegistration: return kBluetoothRegistrationDelay;
    }
    return {};
}

ConnectionTracker::ConnectionTracker(Options options) : options_(options) {}

// Callers pass only Wired or Receiver; any other channel maps to the receiver's flag.
bool& ConnectionTracker::AttachPending(TransportChannel channel) {
    return channel == TransportChannel::Wired ? wiredAttachPending_ : receiverAttachPending_;
}

PresenceEffects ConnectionTracker::Start(bool wiredOpen, bool receiverOpen, bool bluetoothListed) {
    PresenceEffects effects;
    // A device that did not open is kNeverAttached rather than kDetached, so a later detach
    // message still goes through Detach and emits its effects.
    connection_.wiredState = wiredOpen ? ConnectionMode::kAttached : ConnectionMode::kNeverAttached;
    // At start-up only an open cable proves the mouse awake; the receiver's mouse must first send
    // a battery status.
    connection_.deviceAsleep = wiredOpen ? 0 : 1;
    effects.sleepLabel = !wiredOpen;
    effects.wiredIndicator = wiredOpen;
    if (wiredOpen) {
        effects.battery = BatteryDisplay{BatteryDisplay::Mode::Charging, 0};
    }
    connection_.receiverState = receiverOpen ? ConnectionMode::kAttached : ConnectionMode::kNeverAttached;
    effects.receiverIndicator = receiverOpen;
    if (receiverOpen) {
        // An open receiver starts the watchdog, which gives its mouse that long to send something.
        effects.watchdogTimer = true;
    }
    bluetoothPresent_ = bluetoothListed;
    // With bluetoothConnectsWhenRegistered, bleConnected stays 0 until OnBluetoothRegistered.
    if (!options_.bluetoothConnectsWhenRegistered) {
        connection_.bleConnected = bluetoothListed ? 1 : 0;
    }
    // All channels are set together here, so anyConnected is set directly instead of through
    // Publish, and the summary is always reported.
    connection_.anyConnected = connection_.AnyChannelAttached() ? 1 : 0;
    effects.summaryChanged = true;
    return effects;
}

PresenceEffects ConnectionTracker::OnPresence(TransportChannel channel, bool attached) {
    PresenceEffects effects;
    if (channel != TransportChannel::Wired && channel != TransportChannel::Receiver) {
        return effects;
    }
    const bool wired = channel == TransportChannel::Wired;
    std::optional<bool>& settleTimer = wired ? effects.wiredSettleTimer : effects.receiverSettleTimer;
    bool& pending = AttachPending(channel);
    if (attached) {
        const std::int32_t state = wired ? connection_.wiredState : connection_.receiverState;
        // An attach is ignored while the channel is attached or an attach is already pending. For
        // example, two attach messages within 1000 ms start one timer and lead to one Attach.
        if (state != ConnectionMode::kAttached && !pending) {
            pending = true;
            settleTimer = true;
        }
        return effects;
    }
    // The device was never opened for an attach still waiting: it is dropped, and the detach
    // finds the state the channel had before.
    if (std::exchange(pending, false)) {
        settleTimer = false;
    }
    // Detach runs whether or not an attach was pending, and returns early when the state is
    // already kDetached.
    Detach(channel, effects);
    return effects;
}

PresenceEffects ConnectionTracker::OnAttachSettled(TransportChannel channel) {
    PresenceEffects effects;
    if (channel != TransportChannel::Wired && channel != TransportChannel::Receiver) {
        return effects;
    }
    (channel == TransportChannel::Wired ? effects.wiredSettleTimer : effects.receiverSettleTimer) = false;
    // An expiry after a detach has cancelled the attach does nothing beyond stopping the timer.
    if (std::exchange(AttachPending(channel), false)) {
        Attach(channel, effects);
    }
    return effects;
}

void ConnectionTracker::Attach(TransportChannel channel, PresenceEffects& effects) {
    effects.channelSectionsChanged = true;
    // The cable proves the mouse awake and charging. The receiver only starts the watchdog, and
    // receiverOnline waits for a battery status.
    if (channel == TransportChannel::Wired) {
        connection_.wiredState = ConnectionMode::kAttached;
        connection_.deviceAsleep = 0;
        effects.wiredDevice = true;
        effects.sleepLabel = false;
        effects.wiredIndicator = true;
        effects.battery = BatteryDisplay{BatteryDisplay::Mode::Charging, 0};
        effects.restartChargeSweep = true;
    } else {
        connection_.receiverState = ConnectionMode::kAttached;
        effects.receiverDevice = true;
        effects.receiverIndicator = true;
        effects.watchdogTimer = true;
    }
    Publish(channel, true, effects);
}

// A pulled cable leaves the mouse awake when it is still known to be awake elsewhere; otherwise
// no awake mouse is known until one speaks. receiverOnline keeps its value.
void ConnectionTracker::Detach(TransportChannel channel, PresenceEffects& effects) {
    const bool wired = channel == TransportChannel::Wired;
    std::atomic<std::int32_t>& state = wired ? connection_.wiredState : connection_.receiverState;
    // A repeated detach emits nothing and publishes nothing.
    if (state == ConnectionMode::kDetached) {
        return;
    }
    state = ConnectionMode::kDetached;
    effects.channelSectionsChanged = true;
    if (wired) {
        // For example, if the cable is pulled while bleConnected is 1, the mouse stays awake and
        // the sleep label is hidden. With no Bluetooth mouse and an offline receiver, it counts as
        // asleep.
        const bool asleep = !AwakeMouseBeyondTheCable();
        connection_.deviceAsleep = asleep ? 1 : 0;
        effects.wiredDevice = false;
        effects.sleepLabel = asleep;
        effects.wiredIndicator = false;
        effects.battery = BatteryDisplay{BatteryDisplay::Mode::Cleared, 0};
    } else {
        effects.receiverDevice = false;
        effects.receiverIndicator = false;
        effects.watchdogTimer = false;
    }
    Publish(channel, false, effects);
}

// Every battery status over the cable or the receiver restarts the watchdog. While the cable is
// in, or when the status came over the cable (its attach may still be settling), the mouse is
// charging and the receiver is not what talks; otherwise the status proves that the mouse behind
// the receiver is awake. Over Bluetooth only the display follows.
PresenceEffects ConnectionTracker::OnBattery(TransportChannel channel, const BatteryStatus& status) {
    PresenceEffects effects;
    if (channel == TransportChannel::Bluetooth) {
        effects.battery = BluetoothBatteryDisplay(status);
        return effects;
    }
    effects.watchdogTimer = true;
    // For example, a status from the receiver while wiredState is kAttached counts as over the
    // cable and sets receiverOnline to 0.
    const bool overTheCable = channel == TransportChannel::Wired || connection_.wiredState == ConnectionMode::kAttached;
    if (overTheCable) {
        connection_.receiverOnline = 0;
        effects.receiverIndicator = false;
        effects.channelSectionsChanged = true;
    } else {
        // Only the first status after going offline flips the indicator and the sections; later
        // ones only restart the watchdog and set the display.
        if (connection_.receiverOnline == 0) {
            connection_.receiverOnline = 1;
            effects.receiverIndicator = true;
            effects.channelSectionsChanged = true;
        }
        connection_.deviceAsleep = 0;
        effects.sleepLabel = false;
    }
    effects.battery = HidBatteryDisplay(status, overTheCable);
    return effects;
}

// deviceAsleep is left as it is.
PresenceEffects ConnectionTracker::OnWatchdogExpired() {
    PresenceEffects effects;
    effects.watchdogTimer = false;
    connection_.receiverOnline = 0;
    effects.receiverIndicator = false;
    effects.channelSectionsChanged = true;
    // The sleep label is shown only when neither Bluetooth nor the cable holds the mouse;
    // otherwise the field is left empty, so the label is not changed.
    if (connection_.bleConnected == 0 && connection_.wiredState != ConnectionMode::kAttached) {
        effects.sleepLabel = true;
    }
    return effects;
}

// Present: the channel looks for the mouse and registers for its notifications after the
// registration delay. Absent: the registration goes; deviceAsleep stays as it is.
PresenceEffects ConnectionTracker::SetBluetoothPresence(bool present) {
    PresenceEffects effects;
    // Calling with true while already present restarts the registration timer and, with the
    // default option, publishes again.
    bluetoothPresent_ = present;
    effects.bluetoothSearch = present;
    effects.bluetoothRegistrationTimer = present;
    if (present) {
        if (!options_.bluetoothConnectsWhenRegistered) {
            ConnectBluetooth(effects);
        }
        return effects;
    }
    connection_.bleConnected = 0;
    // Forgetting the registration keeps MouseReachable false for Bluetooth until a new
    // OnBluetoothRegistered.
    bluetoothRegistered_ = false;
    effects.bluetoothIndicator = false;
    // The sleep label is shown only when neither an online receiver nor the cable remains.
    if (connection_.receiverOnline == 0 && connection_.wiredState != ConnectionMode::kAttached) {
        effects.sleepLabel = true;
    }
    Publish(TransportChannel::Bluetooth, false, effects);
    return effects;
}

void ConnectionTracker::ConnectBluetooth(PresenceEffects& effects) {
    connection_.bleConnected = 1;
    connection_.deviceAsleep = 0;
    effects.sleepLabel = false;
    effects.bluetoothIndicator = true;
    effects.channelSectionsChanged = true;
    Publish(TransportChannel::Bluetooth, true, effects);
}

PresenceEffects ConnectionTracker::OnBluetoothArrival() {
    // Arrivals of further interfaces while the mouse is known are ignored, so they do not restart
    // the registration timer.
    return bluetoothPresent_ ? PresenceEffects{} : SetBluetoothPresence(true);
}

PresenceEffects ConnectionTracker::OnBluetoothRemoval() { return SetBluetoothPresence(false); }

PresenceEffects ConnectionTracker::OnBluetoothRegistrationDue() {
    PresenceEffects effects;
    effects.bluetoothRegistrationTimer = false;
    // If the mouse went before the timer fired, no subscription is requested.
    effects.bluetoothSubscribe = bluetoothPresent_;
    return effects;
}

PresenceEffects ConnectionTracker::OnBluetoothRegistered() {
    PresenceEffects effects;
    // A registration that completes after a removal leaves bluetoothRegistered_ false.
    bluetoothRegistered_ = bluetoothPresent_;
    // The bleConnected check makes a repeated registration connect and publish only once.
    if (options_.bluetoothConnectsWhenRegistered && bluetoothPresent_ && connection_.bleConnected == 0) {
        ConnectBluetooth(effects);
    }
    return effects;
}

void ConnectionTracker::Publish(TransportChannel channel, bool connected, PresenceEffects& effects) {
    // For example, a cable detach while the receiver is attached leaves anyConnected at 1 and does
    // not report the summary.
    if (AnotherChannelHolds(channel)) {
        return;
    }
    connection_.anyConnected = connected ? 1 : 0;
    effects.summaryChanged = true;
}

bool ConnectionTracker::MouseReachable() const {
    // The receiver counts only while its mouse talks, and Bluetooth needs the registration even
    // when the mouse counts as connected from its presence.
    const bool carried = connection_.wiredState == ConnectionMode::kAttached ||
                         (connection_.receiverState == ConnectionMode::kAttached && connection_.receiverOnline != 0) ||
                         (connection_.bleConnected != 0 && bluetoothRegistered_);
    return connection_.deviceAsleep == 0 && carried;
}

bool ConnectionTracker::AnotherChannelHolds(TransportChannel channel) const {
    // The channel itself is left out. The receiver holds the mouse whenever it is attached, even
    // if its mouse is offline.
    return (channel != TransportChannel::Wired && connection_.wiredState == ConnectionMode::kAttached) ||
           (channel != TransportChannel::Receiver && connection_.receiverState == ConnectionMode::kAttached) ||
           (channel != TransportChannel::Bluetooth && connection_.bleConnected != 0);
}

bool ConnectionTracker::AwakeMouseBeyondTheCable() const {
    return connection_.bleConnected != 0 ||
           (connection_.receiverState == ConnectionMode::kAttached && connection_.receiverOnline != 0);
}

}  // namespace orvex
