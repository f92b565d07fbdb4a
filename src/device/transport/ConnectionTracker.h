#pragma once

#include <chrono>
#include <optional>

#include "device/model/DeviceStatus.h"
#include "device/transport/ConnectionMode.h"
#include "device/transport/ReportChannels.h"

namespace orvex {

// The timers the presence rules run. The tracker says when each starts and stops; its owner
// keeps the time and reports the expiry back.
enum class PresenceTimer {
    WiredSettle,            // a cable that has just appeared gets a moment before it is opened
    ReceiverSettle,         // the same for the receiver
    ReceiverWatchdog,       // the mouse behind the receiver has that long to say something
    BluetoothRegistration,  // from the Bluetooth mouse's appearance to the registration
};

// What follows from one event, for the tracker's owner to carry out. An empty field changes
// nothing. For timers, true (re)starts and false stops; for devices, true opens (the driver
// library's Open_FeatureDevice) and false closes; for indicators and the sleep label, true shows
// and false hides.
struct PresenceEffects {
    std::optional<bool> wiredDevice{};
    std::optional<bool> receiverDevice{};
    // The Bluetooth channel looks for the mouse (BluetoothLink::SetMousePresent).
    std::optional<bool> bluetoothSearch{};
    // Register for the Bluetooth mouse's notifications now.
    bool bluetoothSubscribe = false;

    std::optional<bool> wiredSettleTimer{};
    std::optional<bool> receiverSettleTimer{};
    std::optional<bool> watchdogTimer{};
    std::optional<bool> bluetoothRegistrationTimer{};

    // anyConnected may have changed: message 1128 to the main window.
    bool summaryChanged = false;

    std::optional<bool> wiredIndicator{};
    std::optional<bool> receiverIndicator{};
    std::optional<bool> bluetoothIndicator{};
    std::optional<bool> sleepLabel{};
    // The sections the channels allow (polling rate, key debounce) and the lighting rows.
    bool channelSectionsChanged = false;
    std::optional<BatteryDisplay> battery{};
    // The charging sweep starts again from an empty bar.
    bool restartChargeSweep = false;

    [[nodiscard]] std::optional<bool> Timer(PresenceTimer timer) const;
    [[nodiscard]] std::optional<bool> Indicator(TransportChannel channel) const;
    bool operator==(const PresenceEffects&) const = default;
};

// The rules that decide when the mouse counts as present on each of its channels, and what the
// program shows of it: one state per channel (the ConnectionMode), the pause given to a cable or
// receiver that has just appeared, the receiver's watchdog, the Bluetooth mouse's registration
// delay, the battery status as a sign of life, and whether an awake mouse is known at all.
//
// A plain state machine: every event returns what follows from it, and the owner (the main
// window's page, or the command-line tool's link) carries that out with its own timers and
// devices. Runs on one thread; the connection state is atomic, so the sender and the apply
// worker may read it from theirs.
class ConnectionTracker {
public:
    static constexpr std::chrono::milliseconds kAttachSettleTime{1000};
    static constexpr std::chrono::milliseconds kBluetoothRegistrationDelay{2000};
    // The watchdog's time is the apply engine's, which restarts it after every apply.
    [[nodiscard]] static std::chrono::milliseconds DurationOf(PresenceTimer timer);

    struct Options {
        // The Bluetooth mouse counts as connected only once the owner has registered for its
        // notifications (OnBluetoothRegistered), so that a report sent at once finds the channel
        // ready; otherwise it counts from its presence.
        bool bluetoothConnectsWhenRegistered = false;
    };

    explicit ConnectionTracker(Options options);

    [[nodiscard]] ConnectionMode& Connection() { return connection_; }
    [[nodiscard]] const ConnectionMode& Connection() const { return connection_; }
    // Whether the Bluetooth mouse is known to be there, connected or still waiting for its
    // registration.
    [[nodiscard]] bool BluetoothPresent() const { return bluetoothPresent_; }
    // Whether an apply can reach the mouse now: an awake mouse is known, and the cable is
    // attached, or the receiver is attached while its mouse talks, or the Bluetooth mouse is
    // connected and registered for (before that its channel cannot find it). When this becomes
    // true, the mouse is back: its owner sends it what it lacks.
    [[nodiscard]] bool MouseReachable() const;

    // Start-up: whether each driver library opened its device, and whether the Bluetooth mouse is
    // listed. The Bluetooth indicator follows with SetBluetoothPresence.
    PresenceEffects Start(bool wiredOpen, bool receiverOpen, bool bluetoothListed);

    // A presence message of the cable or the receiver. An attach waits for the channel's settle
    // timer; a second one meanwhile, or one while attached, is ignored. A detach cancels a
    // waiting attach.
    PresenceEffects OnPresence(TransportChannel channel, bool attached);
    PresenceEffects OnAttachSettled(TransportChannel channel);
    // A battery status, over the channel it arrived on.
    PresenceEffects OnBattery(TransportChannel channel, const BatteryStatus& status);
    PresenceEffects OnWatchdogExpired();

    PresenceEffects SetBluetoothPresence(bool present);
    // An interface of the Bluetooth mouse appeared (ignored while the mouse is known) or went.
    PresenceEffects OnBluetoothArrival();
    PresenceEffects OnBluetoothRemoval();
    PresenceEffects OnBluetoothRegistrationDue();
    // The owner's registration has completed (it may come after the mouse went: it then counts
    // for nothing).
    PresenceEffects OnBluetoothRegistered();

private:
    void Attach(TransportChannel channel, PresenceEffects& effects);
    void Detach(TransportChannel channel, PresenceEffects& effects);
    void ConnectBluetooth(PresenceEffects& effects);
    // anyConnected follows a change of one channel unless another channel holds the mouse.
    void Publish(TransportChannel channel, bool connected, PresenceEffects& effects);
    [[nodiscard]] bool AnotherChannelHolds(TransportChannel channel) const;
    // A mouse known to be awake on the Bluetooth channel or behind the receiver.
    [[nodiscard]] bool AwakeMouseBeyondTheCable() const;
    [[nodiscard]] bool& AttachPending(TransportChannel channel);

    Options options_;
    ConnectionMode connection_;
    bool wiredAttachPending_ = false;
    bool receiverAttachPending_ = false;
    bool bluetoothPresent_ = false;
    // Registered for since the Bluetooth mouse last appeared.
    bool bluetoothRegistered_ = false;
};

}  // namespace orvex
